/*
 * Passes instance requests to the creator function stored in the factory and turns LockServer
 * calls into counts on the module record.
 */
#include "com/ComClassFactory.h"

#include "com/ComModule.h"

STDMETHODIMP CComClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer && !InlineIsEqualGUID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  return m_creator(outer, riid, ppv);
}

STDMETHODIMP CComClassFactory::LockServer(BOOL lock) {
  if (lock) {
    g_module.Lock();
  } else {
    // Drops the same counter that each standalone object holds up.
    g_module.Unlock();
  }
  return S_OK;
}

HRESULT CreateCachedClassFactory(ComInstanceCreator instanceCreator, REFIID riid, void** ppv) {
  return CreateCachedClassObject<CComClassFactory>(instanceCreator, riid, ppv);
}
