#include "automation/dll/Registration.h"

#include <iterator>

#include "automation/dll/resource.h"
#include "com/ComModule.h"
#include "com/ComTypeLib.h"
#include "com/GuidText.h"
#include "com/ReturnIfFailed.h"
#include "com/ScopedRegKey.h"
#include "kelvaneauto.h"

namespace {

#ifdef _WIN64
constexpr REGSAM kOtherView = KEY_WOW64_32KEY;
const wchar_t kOwnPlatform[] = L"win64";
#else
constexpr REGSAM kOtherView = KEY_WOW64_64KEY;
const wchar_t kOwnPlatform[] = L"win32";
#endif

HRESULT RunScript(UINT script, bool doRegister) {
  const GuidText clsid(CLSID_KelvaneDomain);
  const GuidText libid(LIBID_KelvaneAutomation);
  const RegistryReplacement replacements[] = {{L"CLSID", clsid.Get()}, {L"LIBID", libid.Get()}};
  return g_module.UpdateRegistryFromResource(script, doRegister, replacements,
                                            std::size(replacements));
}

// Whether the registry has a view for the other bitness: always for a
// 64-bit process, for a 32-bit one only on 64-bit Windows.
bool HasOtherView() {
#ifdef _WIN64
  return true;
#else
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}

// Whether the DLL of the other bitness has the class registered.
bool OtherBitnessRegistered() {
  if (!HasOtherView()) return false;
  wchar_t path[96];
  wsprintfW(path, L"CLSID\\%s\\InprocServer32", GuidText(CLSID_KelvaneDomain).Get());
  ScopedRegKey key;
  return RegOpenKeyExW(HKEY_CLASSES_ROOT, path, 0, KEY_READ | kOtherView, key.Receive()) ==
         ERROR_SUCCESS;
}

// This platform's entry of the type library, TypeLib\{libid}\1.0\0\win32
// (or win64): gone already counts as removed.
HRESULT RemoveOwnTypeLibEntry() {
  wchar_t path[96];
  wsprintfW(path, L"TypeLib\\%s\\1.0\\0\\%s", GuidText(LIBID_KelvaneAutomation).Get(), kOwnPlatform);
  const LONG error = RegDeleteKeyW(HKEY_CLASSES_ROOT, path);
  if (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND) return S_OK;
  return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
}

}  // namespace

HRESULT UpdateDomainRegistration(bool doRegister) {
  HMODULE module = g_module.GetModuleInstance();
  if (doRegister) {
    RETURN_IF_FAILED(RunScript(IDR_KELVANE_AUTOMATION_CLASS, true));
    RETURN_IF_FAILED(RunScript(IDR_KELVANE_AUTOMATION_PROGID, true));
    return RegisterModuleTypeLib(module, false);
  }
  RETURN_IF_FAILED(RunScript(IDR_KELVANE_AUTOMATION_CLASS, false));
  if (OtherBitnessRegistered()) return RemoveOwnTypeLibEntry();
  RETURN_IF_FAILED(RunScript(IDR_KELVANE_AUTOMATION_PROGID, false));
  return UnregisterModuleTypeLib(module, false);
}
