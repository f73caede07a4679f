#include "cli/ResultCallback.h"

#include <new>

ComPtr<ResultCallback> ResultCallback::Create() {
  ComPtr<ResultCallback> callback;
  callback.Attach(new (std::nothrow) ResultCallback());
  if (!callback) return callback;
  callback->m_done.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!callback->m_done) callback.Reset();
  return callback;
}

ResultCallback::~ResultCallback() { VariantClear(&m_data); }

STDMETHODIMP ResultCallback::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!InlineIsEqualGUID(iid, IID_IUnknown) && !InlineIsEqualGUID(iid, IID_ITavCallback)) {
    return E_NOINTERFACE;
  }
  *ppv = static_cast<ITavCallback*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) ResultCallback::AddRef() { return InterlockedIncrement(&m_refs); }

STDMETHODIMP_(ULONG) ResultCallback::Release() {
  const ULONG refs = InterlockedDecrement(&m_refs);
  if (refs == 0) delete this;
  return refs;
}

STDMETHODIMP ResultCallback::OnResult(TavOutParams* result) {
  if (!result) return E_POINTER;
  // Only the first outcome counts; a request is answered once.
  if (InterlockedIncrement(&m_calls) != 1) return S_OK;
  m_status = result->status;
  m_userDef = result->userDef;
  if (FAILED(VariantCopy(&m_data, &result->data))) VariantInit(&m_data);
  SetEvent(m_done.Get());
  return S_OK;
}

// A COM wait: in a single-threaded apartment it pumps messages, so that an
// answer delivered into the apartment can arrive.
bool ResultCallback::Wait(DWORD milliseconds) {
  DWORD index = 0;
  HANDLE done = m_done.Get();
  return CoWaitForMultipleHandles(0, milliseconds, 1, &done, &index) == S_OK;
}
