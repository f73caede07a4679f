#pragma once
// ScopedVariant owns one VARIANT and clears it when it goes.
#include <windows.h>
#include <oleauto.h>

class ScopedVariant {
 public:
  ScopedVariant() { VariantInit(&m_var); }
  ~ScopedVariant() { Reset(); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;

  void Reset() { VariantClear(&m_var); }
  // Takes ownership of `owned` as a VT_BSTR (which may be null).
  void SetBstr(BSTR owned) {
    Reset();
    m_var.vt = VT_BSTR;
    m_var.bstrVal = owned;
  }
  // For [out] VARIANT* parameters.
  VARIANT* Receive() {
    Reset();
    return &m_var;
  }
  // Gives up ownership.
  VARIANT Release() {
    VARIANT v = m_var;
    VariantInit(&m_var);
    return v;
  }

  const VARIANT& Get() const { return m_var; }
  VARTYPE Type() const { return m_var.vt; }

 private:
  VARIANT m_var;
};
