// The four exports, one set for every module (each module's .def file gives
// their ordinals and so brings them in), and the work of DllMain.
#include "com/ModuleEntryPoints.h"

#include <objbase.h>

#include "com/ComModule.h"

BOOL ComModuleMain(HINSTANCE instance, DWORD reason, const ModuleDefinition& module) {
  if (reason == DLL_PROCESS_ATTACH) {
    // A class-table lock that cannot be made leaves the module loaded but
    // unable to make its class objects, which then reports E_OUTOFMEMORY.
    g_module.Init(module.classes, module.classCount, instance, module.typeLibId,
                 module.hasTypeLib);
    // The loader refuses this for a module with static thread-local storage,
    // which the MinGW run time gives every image; thread notifications then
    // still arrive, and this function ignores them.
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    g_module.Term();
  }
  return TRUE;
}

STDAPI DllCanUnloadNow() { return g_module.GetLockCount() == 0 ? S_OK : S_FALSE; }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  return g_module.GetClassObject(clsid, riid, ppv);
}

STDAPI DllRegisterServer() { return g_module.RegisterServer(); }

STDAPI DllUnregisterServer() { return g_module.UnregisterServer(); }
