// The module's class table: KelvaneDomain is its one creatable class, which
// registers its type library itself (dll/Registration.h), so the module
// record has none to register. The entry points are the ones every module
// shares (com/ModuleEntryPoints.h; see kelvaneauto.def for their ordinals):
// its DllMain hands them the class table, and so brings them into the module.
#include <windows.h>

#include <iterator>

#include "automation/KelvaneDomain.h"
#include "automation/dll/Registration.h"
#include "com/ComClassFactory.h"
#include "com/ComModule.h"
#include "com/ModuleEntryPoints.h"
#include "kelvaneauto.h"

namespace {

ComClassEntry g_classTable[] = {
    {&CLSID_KelvaneDomain, &UpdateDomainRegistration, &CreateCachedClassFactory,
     &CKelvaneDomain::CreateInstance, {nullptr}, nullptr, 0, &CKelvaneDomain::ObjectMain},
};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  static const ModuleDefinition automation = {g_classTable, std::size(g_classTable), nullptr, false};
  return ComModuleMain(instance, reason, automation);
}
