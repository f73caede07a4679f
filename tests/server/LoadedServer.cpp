#include "tests/server/LoadedServer.h"

#include <cstring>

#include "kelvane.h"
#include "tests/server/ServerPaths.h"

// This program's import slots, which the seam fills with its own functions.
extern "C" {
extern void* const seamSysAllocString __asm__("__imp__SysAllocString@4");
extern void* const seamSysAllocStringLen __asm__("__imp__SysAllocStringLen@8");
extern void* const seamSysFreeString __asm__("__imp__SysFreeString@4");
extern void* const seamVariantClear __asm__("__imp__VariantClear@4");
extern void* const seamInitCs __asm__("__imp__InitializeCriticalSectionAndSpinCount@8");
}

namespace {

template <class T>
T* At(HMODULE module, DWORD rva) {
  return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + rva);
}

// Rewrites `module`'s import address table entry for `function` of `dll`.
bool PatchImport(HMODULE module, const char* dll, const char* function, void* replacement) {
  const IMAGE_NT_HEADERS32* nt =
      At<IMAGE_NT_HEADERS32>(module, At<IMAGE_DOS_HEADER>(module, 0)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (const IMAGE_IMPORT_DESCRIPTOR* d = At<IMAGE_IMPORT_DESCRIPTOR>(module, dir.VirtualAddress);
       d->Name; ++d) {
    if (_stricmp(At<char>(module, d->Name), dll) != 0) continue;
    const IMAGE_THUNK_DATA32* name = At<IMAGE_THUNK_DATA32>(module, d->OriginalFirstThunk);
    IMAGE_THUNK_DATA32* slot = At<IMAGE_THUNK_DATA32>(module, d->FirstThunk);
    for (; name->u1.AddressOfData; ++name, ++slot) {
      if (IMAGE_SNAP_BY_ORDINAL32(name->u1.Ordinal)) continue;
      if (std::strcmp(At<IMAGE_IMPORT_BY_NAME>(module, name->u1.AddressOfData)->Name, function)) {
        continue;
      }
      DWORD old = 0;
      VirtualProtect(&slot->u1.Function, sizeof(DWORD), PAGE_READWRITE, &old);
      slot->u1.Function = reinterpret_cast<DWORD>(replacement);
      VirtualProtect(&slot->u1.Function, sizeof(DWORD), old, &old);
      return true;
    }
  }
  return false;
}

template <class F>
F Export(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

std::wstring WindowsPath(const char* unixPath) {
  std::wstring path = L"Z:";
  for (const char* p = unixPath; *p; ++p) path += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
  return path;
}
std::wstring KelvaneDllPath() { return WindowsPath(KELVANE_DLL_UNIX_PATH); }
std::wstring KelvaneTlbPath() { return WindowsPath(KELVANE_TLB_UNIX_PATH); }

bool PointImportsAtSeam(HMODULE kelvane) {
  return PatchImport(kelvane, "OLEAUT32.dll", "SysAllocString", seamSysAllocString) &&
         PatchImport(kelvane, "OLEAUT32.dll", "SysAllocStringLen", seamSysAllocStringLen) &&
         PatchImport(kelvane, "OLEAUT32.dll", "SysFreeString", seamSysFreeString) &&
         PatchImport(kelvane, "OLEAUT32.dll", "VariantClear", seamVariantClear) &&
         PatchImport(kelvane, "KERNEL32.dll", "InitializeCriticalSectionAndSpinCount", seamInitCs);
}

LoadedServer::LoadedServer() {
  module_ = LoadLibraryW(KelvaneDllPath().c_str());
  if (!module_) return;
  const bool patched = PointImportsAtSeam(module_);
  canUnloadNow_ = Export<decltype(canUnloadNow_)>(module_, "DllCanUnloadNow");
  getClassObject_ = Export<decltype(getClassObject_)>(module_, "DllGetClassObject");
  if (!patched || !canUnloadNow_ || !getClassObject_) {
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
