/*
 * Records each answer by value, so a test can read it after the call, and builds requests that
 * point back at the callback.
 */
#include "tests/support/FakeCallback.h"

STDMETHODIMP FakeCallback::QueryInterface(REFIID iid, void** ppv) {
  ++queries_;
  return StackCallback::QueryInterface(iid, ppv);
}

STDMETHODIMP FakeCallback::OnResult(TavOutParams* result) {
  CallbackResult r{result->status, result->data.vt, L"", result->userDef, result->reserved};
  // A null string leaves a visible marker in the recorded text.
  if (result->data.vt == VT_BSTR)
    r.text = result->data.bstrVal ? std::wstring(result->data.bstrVal) : L"<null>";
  results_.push_back(r);
  return onResultReturns;
}

TavInParams FakeCallback::Request(TavCallType callType, unsigned long userDef) {
  return TavInParams{const_cast<GUID*>(&IID_ITavCallback), static_cast<ITavCallback*>(this),
                     callType, 0, userDef, 0, 0};
}
