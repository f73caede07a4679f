// Placeholders for the operations not built yet; each moves to its own file.
#include "domain/Kelvane.h"

STDMETHODIMP CKelvane::Init(BSTR) { return E_NOTIMPL; }
STDMETHODIMP CKelvane::GetAllTypeNames(TavInParams*, TavRetrievalParams*, IEnumTypeNames**) {
  return E_NOTIMPL;
}
STDMETHODIMP CKelvane::UnpackTypeNames(VARIANT, TavRetrievalParams*, IEnumTypeNames**) {
  return E_NOTIMPL;
}
STDMETHODIMP CKelvane::GetNoOfTypes(TavInParams*, long*) { return E_NOTIMPL; }
STDMETHODIMP CKelvane::UnpackNoOfTypes(VARIANT, long*) { return E_NOTIMPL; }
STDMETHODIMP CKelvane::SaveAs(TavInParams*, BSTR) { return E_NOTIMPL; }
STDMETHODIMP CKelvane::Reset(TavInParams*) { return E_NOTIMPL; }
STDMETHODIMP CKelvane::Subscribe(TavInParams*, TavEventParams*, unsigned long*) {
  return E_NOTIMPL;
}
STDMETHODIMP CKelvane::Unsubscribe(TavInParams*, unsigned long) { return E_NOTIMPL; }
HRESULT CKelvane::BindDomainObject(BSTR) { return E_NOTIMPL; }
