/*
 * Hands each target's requests to DispatchCommand with that target's own controller, queue and
 * error slot, and answers Ping by checking that the controller's folder still exists.
 */
#include "simulator/CommandTargets.h"

#include "simulator/CommandDispatch.h"

HRESULT CommandTargetBase::Dispatch(TavInParams* rip, TavOutParams* pOut, BSTR verb, BSTR url,
                                    BSTR attribute, BSTR argument) {
  return DispatchCommand(*m_controller.Get(), m_queue.Get(), &m_errors, rip, pOut, verb, url,
                         attribute, argument);
}

STDMETHODIMP CTavCommandService::Ping() {
  ScopedBstr error;
  const HRESULT hr = m_controller->CheckPresent(&error);
  if (FAILED(hr)) m_errors.Store(&error);
  return hr;
}
