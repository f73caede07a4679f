#include "com/ComCategories.h"

#include <comcat.h>

#include <iterator>
#include <memory>
#include <new>

#include "com/ComPtr.h"
#include "com/GuidText.h"
#include "com/ReturnIfFailed.h"
#include "com/ScopedRegKey.h"
#include "com/WideText.h"

namespace {

constexpr LCID kDescriptionLocale = 0x409;  // the descriptions are US English

// Whether HKCR\CLSID\{clsid}\Implemented Categories is there (S_OK), is not
// (S_FALSE), or cannot be told (a failure).
HRESULT ImplementedCategoriesPresence(REFCLSID clsid) {
  WideText path;
  path.Append(L"CLSID\\").Append(GuidText(clsid).Get()).Append(L"\\Implemented Categories");
  if (!path.Ok()) return E_OUTOFMEMORY;
  return RegistryKeyPresence(HKEY_CLASSES_ROOT, path.Get());
}

HRESULT NameCategories(ICatRegister* manager, const ComCategory* categories, ULONG count) {
  std::unique_ptr<CATEGORYINFO[]> infos(new (std::nothrow) CATEGORYINFO[count]);
  if (!infos) return E_OUTOFMEMORY;
  for (ULONG i = 0; i < count; ++i) {
    infos[i].catid = *categories[i].id;
    infos[i].lcid = kDescriptionLocale;
    lstrcpynW(infos[i].szDescription, categories[i].description, std::size(infos[i].szDescription));
  }
  return manager->RegisterCategories(count, infos.get());
}

}  // namespace

HRESULT RegisterImplementedCategories(REFCLSID clsid, const ComCategory* categories, ULONG count,
                                      bool doRegister) {
  if (count == 0) return S_OK;
  // Nothing to remove is not a failure: the manager would answer E_FAIL, and
  // a half-registered server could then never be unregistered.
  if (!doRegister && ImplementedCategoriesPresence(clsid) == S_FALSE) return S_OK;
  ComPtr<ICatRegister> manager;
  RETURN_IF_FAILED(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_ICatRegister, manager.ReceiveVoid()));
  std::unique_ptr<CATID[]> ids(new (std::nothrow) CATID[count]);
  if (!ids) return E_OUTOFMEMORY;
  for (ULONG i = 0; i < count; ++i) ids[i] = *categories[i].id;
  if (!doRegister) return manager->UnRegisterClassImplCategories(clsid, count, ids.get());
  RETURN_IF_FAILED(NameCategories(manager.Get(), categories, count));
  return manager->RegisterClassImplCategories(clsid, count, ids.get());
}
