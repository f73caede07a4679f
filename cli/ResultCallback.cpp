#include "cli/ResultCallback.h"

#include <new>

ResultCallback* ResultCallback::Create() {
  ResultCallback* callback = new (std::nothrow) ResultCallback();
  if (!callback) return nullptr;
  callback->m_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!callback->m_done) {
    callback->Release();
    return nullptr;
  }
  return callback;
}

ResultCallback::~ResultCallback() {
  VariantClear(&m_data);
  if (m_done) CloseHandle(m_done);
}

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
  SetEvent(m_done);
  return S_OK;
}

// A COM wait: in a single-threaded apartment it pumps messages, so that an
// answer delivered into the apartment can arrive.
bool ResultCallback::Wait(DWORD milliseconds) {
  DWORD index = 0;
  return CoWaitForMultipleHandles(0, milliseconds, 1, &m_done, &index) == S_OK;
}
