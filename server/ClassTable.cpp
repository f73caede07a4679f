#include "server/ClassTable.h"

#include "com/ComClassFactory.h"
#include "com/ComModule.h"
#include "com/ModuleEntryPoints.h"
#include "domain/Kelvane.h"
#include "server/Categories.h"
#include "server/resource.h"

namespace {

// The class's registry script; nothing in it names an application
// identifier, so that replacement stays empty.
HRESULT UpdateKelvaneRegistry(bool doRegister) {
  const RegistryReplacement appId = {L"APPID", L""};
  return _Module.UpdateRegistryFromResource(IDR_KELVANE, doRegister, &appId, 1);
}

const ComCategory kKelvaneCategories[] = {
    {&CATID_TavHelperComponents, L"Tav Helper Components"},
    {&CATID_TavConfigDomainAccess, L"Tav Configuration Domain Access"},
};

}  // namespace

ComClassEntry g_classTable[kClassCount] = {
    {&CLSID_Kelvane, &UpdateKelvaneRegistry, &CreateCachedClassFactory, &CKelvane::CreateInstance,
     {nullptr}, kKelvaneCategories, 2, &CKelvane::ObjectMain},
};

const ModuleDefinition& ThisModule() {
  static const ModuleDefinition kelvane = {g_classTable, kClassCount, &LIBID_KELVANELib, true};
  return kelvane;
}
