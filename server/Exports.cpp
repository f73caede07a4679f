// The four functions the module exports (see kelvane.def for their ordinals).
#include <windows.h>
#include <objbase.h>

#include "com/ComModule.h"

STDAPI DllCanUnloadNow() { return _Module.GetLockCount() == 0 ? S_OK : S_FALSE; }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  return _Module.GetClassObject(clsid, riid, ppv);
}

STDAPI DllRegisterServer() { return _Module.RegisterServer(); }

STDAPI DllUnregisterServer() { return _Module.UnregisterServer(); }
