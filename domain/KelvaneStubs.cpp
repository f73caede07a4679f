// Placeholders for the operations not built yet; each moves to its own file.
#include "domain/Kelvane.h"

STDMETHODIMP CKelvane::GetAllTypeNames(TavInParams*, TavRetrievalParams*, IEnumTypeNames**) {
  return E_NOTIMPL;
}
STDMETHODIMP CKelvane::UnpackTypeNames(VARIANT, TavRetrievalParams*, IEnumTypeNames**) {
  return E_NOTIMPL;
}
