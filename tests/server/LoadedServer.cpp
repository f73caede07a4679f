/*
 * Loads the built kelvane.dll, points five of its imports at the seam and looks up two of its
 * exports, so that tests can call it without registration. The constructor does all of this, and
 * on a failure leaves module_ null, which Loaded() reports; the exports may be called only while
 * it is true. The destructor unloads the DLL.
 */
#include "tests/server/LoadedServer.h"

#include "kelvane.h"
#include "tests/server/ServerPaths.h"
#include "tests/support/ImportPatch.h"
#include "tests/support/WinePath.h"

// This program's import slots, which the seam fills with its own functions.
extern "C" {
// The asm labels name the import slots themselves, so each constant reads as the address that the
// slot holds.
extern void* const seamSysAllocString __asm__("__imp__SysAllocString@4");
extern void* const seamSysAllocStringLen __asm__("__imp__SysAllocStringLen@8");
extern void* const seamSysFreeString __asm__("__imp__SysFreeString@4");
extern void* const seamVariantClear __asm__("__imp__VariantClear@4");
extern void* const seamInitCs __asm__("__imp__InitializeCriticalSectionAndSpinCount@8");
}

namespace {

template <class F>
F Export(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

std::wstring KelvaneDllPath() { return DriveZPath(KELVANE_DLL_UNIX_PATH); }
std::wstring KelvaneTlbPath() { return DriveZPath(KELVANE_TLB_UNIX_PATH); }

bool PointImportsAtSeam(HMODULE kelvane) {
  using seam::PatchImport;
  // A result above 0 means the import was found. The chain stops at the first one missing, with
  // the earlier ones already patched.
  return PatchImport(kelvane, "OLEAUT32.dll", "SysAllocString", seamSysAllocString) > 0 &&
         PatchImport(kelvane, "OLEAUT32.dll", "SysAllocStringLen", seamSysAllocStringLen) > 0 &&
         PatchImport(kelvane, "OLEAUT32.dll", "SysFreeString", seamSysFreeString) > 0 &&
         PatchImport(kelvane, "OLEAUT32.dll", "VariantClear", seamVariantClear) > 0 &&
         PatchImport(kelvane, "KERNEL32.dll", "InitializeCriticalSectionAndSpinCount",
                     seamInitCs) > 0;
}

LoadedServer::LoadedServer() {
  module_ = LoadLibraryW(KelvaneDllPath().c_str());
  if (!module_) return;
  const bool patched = PointImportsAtSeam(module_);
  canUnloadNow_ = Export<decltype(canUnloadNow_)>(module_, "DllCanUnloadNow");
  getClassObject_ = Export<decltype(getClassObject_)>(module_, "DllGetClassObject");
  if (!patched || !canUnloadNow_ || !getClassObject_) {
    // Null again, so that the destructor does not free the module a second time.
    FreeLibrary(module_);
    module_ = nullptr;
  }
}

LoadedServer::~LoadedServer() {
  if (module_) FreeLibrary(module_);
}

HRESULT LoadedServer::GetFactory(IClassFactory** factory) const {
  return GetClassObject(CLSID_Kelvane, IID_IClassFactory, reinterpret_cast<void**>(factory));
}
