/*
 * Keeps one callback in one of two places, chosen by the apartment of the thread that calls Keep:
 * a direct pointer or a table registration, never both. Get prefers the direct pointer and
 * otherwise asks the table.
 */
#include "simulator/KeptCallback.h"

#include <objbase.h>

namespace {

bool CallerIsInTheMta() {
  APTTYPE type = APTTYPE_CURRENT;
  APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
  const HRESULT hr = CoGetApartmentType(&type, &qualifier);
  if (hr == CO_E_NOTINITIALIZED) return true;  // no apartment whose rules apply
  return SUCCEEDED(hr) && type == APTTYPE_MTA;
}

}  // namespace

HRESULT KeptCallback::Keep(ITavCallback* callback) {
  // Whatever was kept before goes first, so a null callback leaves this empty and still succeeds.
  Drop();
  if (!callback) return S_OK;
  if (CallerIsInTheMta()) {
    m_direct = callback;
    return S_OK;
  }
  return m_table.Register(callback, IID_ITavCallback);
}

HRESULT KeptCallback::Get(ComPtr<ITavCallback>* out) const {
  if (m_direct) {
    *out = m_direct;
    return S_OK;
  }
  return m_table.Get(IID_ITavCallback, out);
}

void KeptCallback::Drop() {
  m_direct.Reset();
  m_table.Revoke();
}
