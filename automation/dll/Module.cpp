// The module's class table: KelvaneDomain is its one creatable class. The
// entry points are the ones every module shares (com/ModuleEntryPoints.h;
// see kelvaneauto.def for their ordinals).
#include <windows.h>

#include <iterator>

#include "automation/KelvaneDomain.h"
#include "automation/dll/resource.h"
#include "com/ComClassFactory.h"
#include "com/ComModule.h"
#include "com/GuidText.h"
#include "com/ModuleEntryPoints.h"
#include "kelvaneauto.h"

namespace {

HRESULT UpdateDomainRegistry(bool doRegister) {
  const GuidText clsid(CLSID_KelvaneDomain);
  const GuidText libid(LIBID_KelvaneAutomation);
  const RegistryReplacement replacements[] = {{L"CLSID", clsid.Get()}, {L"LIBID", libid.Get()}};
  return g_module.UpdateRegistryFromResource(IDR_KELVANE_AUTOMATION, doRegister, replacements,
                                            std::size(replacements));
}

ComClassEntry g_classTable[] = {
    {&CLSID_KelvaneDomain, &UpdateDomainRegistry, &CreateCachedClassFactory,
     &CKelvaneDomain::CreateInstance, {nullptr}, nullptr, 0, &CKelvaneDomain::ObjectMain},
};

}  // namespace

const ModuleDefinition& ThisModule() {
  static const ModuleDefinition automation = {g_classTable, std::size(g_classTable),
                                              &LIBID_KelvaneAutomation, true};
  return automation;
}
