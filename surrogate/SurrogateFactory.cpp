#include "surrogate/SurrogateFactory.h"

#include "com/ComPtr.h"

STDMETHODIMP SurrogateFactory::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!InlineIsEqualGUID(iid, IID_IUnknown) && !InlineIsEqualGUID(iid, IID_IClassFactory)) {
    return E_NOINTERFACE;
  }
  *ppv = static_cast<IClassFactory*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) SurrogateFactory::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&m_refs));
}

// The object lives on the surrogate's stack; the last reference is its own.
STDMETHODIMP_(ULONG) SurrogateFactory::Release() {
  return static_cast<ULONG>(InterlockedDecrement(&m_refs));
}

STDMETHODIMP SurrogateFactory::CreateInstance(IUnknown* outer, REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;  // no outer object across processes
  // Counted before the DLL is asked, so wmain also sees a creation still under way; one that fails
  // stays counted.
  InterlockedIncrement(&m_creations);
  m_clients.AddCaller();
  ComPtr<IClassFactory> factory;
  HRESULT hr = m_server.GetClassObject(IID_IClassFactory, factory.ReceiveVoid());
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(nullptr, iid, ppv);
}

STDMETHODIMP SurrogateFactory::LockServer(BOOL lock) {
  m_clients.AddCaller();
  if (lock) {
    InterlockedIncrement(&m_locks);
  } else {
    InterlockedDecrement(&m_locks);
  }
  return S_OK;
}

bool SurrogateFactory::Unused() {
  // Exchanging 0 for 0 reads a count without changing it. References start at 1, so one held by a
  // client makes 2 and the answer false.
  return InterlockedCompareExchange(&m_refs, 0, 0) == 1 &&
         InterlockedCompareExchange(&m_locks, 0, 0) <= 0;
}
