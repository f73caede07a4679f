#include "com/ComCategories.h"

#include <comcat.h>

#include "com/ComPtr.h"

namespace {

// Whether HKCR\CLSID\{clsid}\Implemented Categories exists.
bool HasImplementedCategories(REFCLSID clsid) {
  wchar_t text[40];
  if (!StringFromGUID2(clsid, text, 40)) return false;
  wchar_t path[96];
  wsprintfW(path, L"CLSID\\%s\\Implemented Categories", text);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace

HRESULT RegisterImplementedCategories(REFCLSID clsid, const GUID* categories, ULONG count,
                                      bool doRegister) {
  if (count == 0) return S_OK;
  // Nothing to remove is not a failure: the manager would answer E_FAIL, and
  // a half-registered server could then never be unregistered.
  if (!doRegister && !HasImplementedCategories(clsid)) return S_OK;
  ComPtr<ICatRegister> manager;
  HRESULT hr = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ICatRegister, manager.ReceiveVoid());
  if (FAILED(hr)) return hr;
  // The manager only reads the list; its signature just lacks the const.
  CATID* ids = const_cast<CATID*>(categories);
  return doRegister ? manager->RegisterClassImplCategories(clsid, count, ids)
                    : manager->UnRegisterClassImplCategories(clsid, count, ids);
}
