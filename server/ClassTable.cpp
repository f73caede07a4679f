/*
 * Describes the module's one creatable class to the shared entry points: its registry script, its
 * class factory and creation functions, and the categories listed under it. The table entry refers
 * to the functions and the category array defined above it, and KelvaneModule() wraps the table
 * together with the type library.
 */
#include "server/ClassTable.h"

#include <iterator>

#include "com/ComClassFactory.h"
#include "com/ComModule.h"
#include "com/GuidText.h"
#include "com/ModuleEntryPoints.h"
#include "domain/Kelvane.h"
#include "server/Categories.h"
#include "server/resource.h"

namespace {

// The class's registry script, with the identifiers that the interface
// definition fixes; nothing in it names an application identifier, so that
// replacement stays empty.
HRESULT UpdateKelvaneRegistry(bool doRegister) {
  // Named locals, so that the texts which Get() gives stay alive until the registry update
  // returns.
  const GuidText clsid(CLSID_Kelvane);
  const GuidText libid(LIBID_KELVANELib);
  const RegistryReplacement replacements[] = {
      {L"APPID", L""}, {L"CLSID", clsid.Get()}, {L"LIBID", libid.Get()}};
  return g_module.UpdateRegistryFromResource(IDR_KELVANE, doRegister, replacements,
                                            std::size(replacements));
}

const ComCategory kKelvaneCategories[] = {
    {&CATID_TavHelperComponents, L"Tav Helper Components"},
    {&CATID_TavConfigDomainAccess, L"Tav Configuration Domain Access"},
};

}  // namespace

ComClassEntry g_classTable[kClassCount] = {
    {&CLSID_Kelvane, &UpdateKelvaneRegistry, &CreateCachedClassFactory, &CKelvane::CreateInstance,
     {nullptr}, kKelvaneCategories, std::size(kKelvaneCategories), &CKelvane::ObjectMain},
};

const ModuleDefinition& KelvaneModule() {
  // Built on the first call and kept until the module goes, so the returned reference stays valid.
  static const ModuleDefinition kelvane = {g_classTable, kClassCount, &LIBID_KELVANELib, true};
  return kelvane;
}
