// The module: its class table, DllMain and the four exports (see tavsim.def
// for their ordinals). Registration writes each class's registry script;
// the simulator has no type library and no component categories.
#include <windows.h>
#include <objbase.h>

#include "com/ComClassFactory.h"
#include "com/ComModule.h"
#include "kelvane.h"
#include "simulator/ControllerObject.h"
#include "simulator/UrlBinder.h"
#include "simulator/dll/resource.h"

namespace {

HRESULT UpdateControllerObjectRegistry(bool doRegister) {
  return _Module.UpdateRegistryFromResource(IDR_TAVSIM_CONTROLLER_OBJECT, doRegister, nullptr, 0);
}

HRESULT UpdateUrlBinderRegistry(bool doRegister) {
  return _Module.UpdateRegistryFromResource(IDR_TAVSIM_URL_BINDER, doRegister, nullptr, 0);
}

ComClassEntry g_classTable[] = {
    {&CLSID_TavControllerObject, &UpdateControllerObjectRegistry, &CreateCachedClassFactory,
     &CTavControllerObject::CreateInstance, {nullptr}, nullptr, 0, nullptr},
    {&CLSID_TavUrlBinder, &UpdateUrlBinderRegistry, &CreateCachedClassFactory,
     &CTavUrlBinder::CreateInstance, {nullptr}, nullptr, 0, nullptr},
};

HRESULT UpdateRegistry(bool doRegister) {
  for (ComClassEntry& entry : g_classTable) {
    const HRESULT hr = entry.updateRegistry(doRegister);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    // Without its class-table lock the module stays loaded but cannot make
    // class objects, which then reports E_OUTOFMEMORY.
    _Module.Init(g_classTable, instance, nullptr);
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    _Module.Term();
  }
  return TRUE;
}

STDAPI DllCanUnloadNow() { return _Module.GetLockCount() == 0 ? S_OK : S_FALSE; }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  return _Module.GetClassObject(clsid, riid, ppv);
}

STDAPI DllRegisterServer() { return UpdateRegistry(true); }

STDAPI DllUnregisterServer() { return UpdateRegistry(false); }
