#include "simulator/UrlBinder.h"

#include "com/ReturnIfFailed.h"
#include "simulator/Command.h"
#include "simulator/CommandTargets.h"
#include "simulator/DomainStore.h"
#include "simulator/DomainUrl.h"
#include "simulator/ErrorInfo.h"

STDMETHODIMP CTavUrlBinder::BindUrl(long reserved, TavOutParams* pOut, BSTR url, REFIID riid,
                                    void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!pOut) return E_POINTER;
  if (reserved != 0) return E_INVALIDARG;

  Outcome outcome;
  WideText controllerName;
  WideText domain;
  ComPtr<Controller> controller;
  outcome.status = ParseDomainUrl(url, &controllerName, &domain, &outcome.data);
  if (SUCCEEDED(outcome.status)) {
    outcome.status = Controller::Open(controllerName.Get(), &controller, &outcome.data);
  }
  if (SUCCEEDED(outcome.status)) outcome.status = CheckDomain(*controller.Get(), domain.Get(), &outcome.data);
  if (SUCCEEDED(outcome.status)) {
    // A failure gives nothing out and leaves the record untouched.
    RETURN_IF_FAILED(CreateCommandTarget<CTavDomainObject>(controller.Get(), riid, ppv));
  }
  if (FAILED(outcome.status)) PublishErrorText(outcome.data.Get());
  StoreOutcome(&outcome, pOut);
  return S_OK;
}
