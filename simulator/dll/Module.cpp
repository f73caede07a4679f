// The module's class table. The entry points are the ones every module
// shares (com/ModuleEntryPoints.h; see tavsim.def for their ordinals).
// Registration writes each class's registry script; the simulator has no
// type library and no component categories.
#include <windows.h>

#include <iterator>

#include "com/ComClassFactory.h"
#include "com/ComModule.h"
#include "com/GuidText.h"
#include "com/ModuleEntryPoints.h"
#include "kelvane.h"
#include "simulator/ControllerObject.h"
#include "simulator/UrlBinder.h"
#include "simulator/dll/resource.h"

namespace {

// Each class's script names its class as %CLSID%.
HRESULT UpdateClassRegistry(UINT script, REFCLSID clsid, bool doRegister) {
  const GuidText text(clsid);
  const RegistryReplacement replacement = {L"CLSID", text.Get()};
  return g_module.UpdateRegistryFromResource(script, doRegister, &replacement, 1);
}

HRESULT UpdateControllerObjectRegistry(bool doRegister) {
  return UpdateClassRegistry(IDR_TAVSIM_CONTROLLER_OBJECT, CLSID_TavControllerObject, doRegister);
}

HRESULT UpdateUrlBinderRegistry(bool doRegister) {
  return UpdateClassRegistry(IDR_TAVSIM_URL_BINDER, CLSID_TavUrlBinder, doRegister);
}

ComClassEntry g_classTable[] = {
    {&CLSID_TavControllerObject, &UpdateControllerObjectRegistry, &CreateCachedClassFactory,
     &CTavControllerObject::CreateInstance, {nullptr}, nullptr, 0, nullptr},
    {&CLSID_TavUrlBinder, &UpdateUrlBinderRegistry, &CreateCachedClassFactory,
     &CTavUrlBinder::CreateInstance, {nullptr}, nullptr, 0, nullptr},
};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  static const ModuleDefinition tavsim = {g_classTable, std::size(g_classTable), nullptr, false};
  return ComModuleMain(instance, reason, tavsim);
}
