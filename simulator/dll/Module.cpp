// The module's class table. The entry points are the ones every module
// shares (com/ModuleEntryPoints.h; see tavsim.def for their ordinals).
// Registration writes each class's registry script; the simulator has no
// type library and no component categories.
#include <windows.h>

#include <iterator>

#include "com/ComClassFactory.h"
#include "com/ComModule.h"
#include "com/ModuleEntryPoints.h"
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

}  // namespace

const ModuleDefinition& ThisModule() {
  static const ModuleDefinition tavsim = {g_classTable, std::size(g_classTable), nullptr, false};
  return tavsim;
}
