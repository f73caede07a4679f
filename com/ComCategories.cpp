#include "com/ComCategories.h"

#include <comcat.h>

#include "com/ComPtr.h"

HRESULT RegisterImplementedCategories(REFCLSID clsid, const GUID* categories, ULONG count,
                                      bool doRegister) {
  if (count == 0) return S_OK;
  ComPtr<ICatRegister> manager;
  HRESULT hr = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ICatRegister, manager.ReceiveVoid());
  if (FAILED(hr)) return hr;
  // The manager only reads the list; its signature just lacks the const.
  CATID* ids = const_cast<CATID*>(categories);
  return doRegister ? manager->RegisterClassImplCategories(clsid, count, ids)
                    : manager->UnRegisterClassImplCategories(clsid, count, ids);
}
