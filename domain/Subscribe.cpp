// The subscription interface of the family: the component offers no events,
// so both methods check their call parameters and answer E_NOTIMPL, through
// the caller's callback too. Neither depends on Init.
#include "domain/Kelvane.h"
#include "domain/RequestFrame.h"

STDMETHODIMP CKelvane::Subscribe(TavInParams* prin, TavEventParams* /*pRep*/,
                                 unsigned long* /*cookie*/) {
  if (!CallbackIdentityMatches(prin))
    return ReportFailure(At(Site::kSubscribeIdentity), E_INVALIDARG);
  return CompleteRequest(prin, E_NOTIMPL);
}

STDMETHODIMP CKelvane::Unsubscribe(TavInParams* prin, unsigned long /*dw*/) {
  if (!CallbackIdentityMatches(prin))
    return ReportFailure(At(Site::kUnsubscribeIdentity), E_INVALIDARG);
  return CompleteRequest(prin, E_NOTIMPL);
}
