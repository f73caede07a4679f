// KelvaneDomain: Kelvane made on first use, and the errors raised and
// remembered (LastError).
#include <utility>

#include "automation/KelvaneAccess.h"
#include "automation/KelvaneDomain.h"
#include "automation/Raise.h"
#include "com/WideText.h"

HRESULT CKelvaneDomain::RaiseDomain(HRESULT hr, const wchar_t* description) {
  return Raise(IID_IKelvaneDomain, hr, description);
}

HRESULT CKelvaneDomain::GetKelvane(ComPtr<IKelvane>* kelvane) {
  CritSecLock lock(m_critsec);
  if (!m_kelvane) {
    const HRESULT hr = CreateKelvane(m_kelvane.Receive());
    if (FAILED(hr)) {
      m_kelvane.Reset();
      WideText text;
      text.Append(L"Kelvane (Kelvane.Kelvane) cannot be created: ");
      AppendResult(&text, hr);
      text.Append(hr == REGDB_E_CLASSNOTREG
                      ? L". Register kelvane.dll and the controller access (tavsim.dll) with regsvr32."
                      : L".");
      return RaiseDomain(hr, text.Get());
    }
    m_book->SetAgile(IsInProcess(m_kelvane.Get()));
  }
  *kelvane = m_kelvane;
  return S_OK;
}

HRESULT CKelvaneDomain::RememberTrace(IKelvane* kelvane) {
  ScopedBstr trace;
  ReadTrace(kelvane, &trace);
  CritSecLock lock(m_critsec);
  m_lastError = std::move(trace);
  return S_OK;
}

void CKelvaneDomain::RememberText(const VARIANT& text) {
  ScopedBstr copy;
  if (text.vt == VT_BSTR && text.bstrVal) copy.AssignLen(text.bstrVal, SysStringLen(text.bstrVal));
  CritSecLock lock(m_critsec);
  m_lastError = std::move(copy);
}

HRESULT CKelvaneDomain::RaiseKelvane(IKelvane* kelvane, HRESULT hr) {
  ScopedBstr trace;
  ReadTrace(kelvane, &trace);
  WideText text;
  if (trace.Length()) {
    text.Append(trace.Get(), trace.Length());
  } else {
    text.Append(L"Kelvane failed with ");
    AppendResult(&text, hr);
    text.Append(L", leaving no error trace.");
  }
  {
    CritSecLock lock(m_critsec);
    m_lastError = std::move(trace);
  }
  return RaiseDomain(hr, text.Get());
}

// SaveAs records nothing in Kelvane's error trace: the description says
// what failed itself, and LastError stays Kelvane's trace as it is.
HRESULT CKelvaneDomain::RaiseSaveAs(IKelvane* kelvane, HRESULT hr, BSTR name) {
  RememberTrace(kelvane);
  WideText text;
  text.Append(L"SaveAs \"").Append(name ? name : L"", SysStringLen(name)).Append(L"\" failed: ");
  AppendResult(&text, hr);
  if (hr == E_ABORT) text.Append(L"; call Init first");
  text.Append(L".");
  return RaiseDomain(hr, text.Get());
}
