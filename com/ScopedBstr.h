#pragma once
// ScopedBstr owns one BSTR and frees it when it goes.
#include <windows.h>
#include <oleauto.h>

class ScopedBstr {
 public:
  ScopedBstr() = default;
  explicit ScopedBstr(BSTR owned) : m_bstr(owned) {}
  ~ScopedBstr() { Reset(); }
  ScopedBstr(const ScopedBstr&) = delete;
  ScopedBstr& operator=(const ScopedBstr&) = delete;
  ScopedBstr(ScopedBstr&& other) noexcept : m_bstr(other.Release()) {}
  ScopedBstr& operator=(ScopedBstr&& other) noexcept {
    Reset(other.Release());
    return *this;
  }

  // A copy of `text` up to its first null; false when memory runs out (the
  // old string is gone either way, and a null `text` leaves nothing).
  bool Assign(const wchar_t* text) {
    Reset(text ? SysAllocString(text) : nullptr);
    return !text || m_bstr;
  }
  bool AssignLen(const wchar_t* text, UINT length) {
    Reset(SysAllocStringLen(text, length));
    return m_bstr != nullptr;
  }

  void Reset(BSTR owned = nullptr) {
    if (owned != m_bstr) {
      if (m_bstr) SysFreeString(m_bstr);
      m_bstr = owned;
    }
  }
  // Gives up ownership.
  BSTR Release() {
    BSTR b = m_bstr;
    m_bstr = nullptr;
    return b;
  }
  // For [out] BSTR* parameters: frees what is held, then lends the slot.
  BSTR* Receive() {
    Reset();
    return &m_bstr;
  }

  BSTR Get() const { return m_bstr; }
  UINT Length() const { return SysStringLen(m_bstr); }
  explicit operator bool() const { return m_bstr != nullptr; }

 private:
  BSTR m_bstr = nullptr;
};
