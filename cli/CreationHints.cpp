// The hints after a failed creation of Kelvane: the piece that is missing,
// found in the registry as the run time reads it, and the command that
// mends it. In process that is kelvane.dll's own registration; out of
// process (the 64-bit client always) also the hosting and the proxy/stub
// DLL of each side.
#include "cli/Hints.h"

#include "cli/HintText.h"
#include "cli/HresultNames.h"
#include "com/FileAttributes.h"
#include "kelvane.h"

namespace {

// The class of the proxy/stub DLL, which its own registration writes.
const CLSID kProxyStubClsid = {0xD07DB835, 0x5F6A, 0x4D93, {0x85, 0x5A, 0x3F, 0xD8, 0x8E, 0x01, 0xC0, 0x1F}};
constexpr REGSAM kOwnView = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;

bool IsNotRegistered(HRESULT hr) {
  return hr == REGDB_E_CLASSNOTREG || hr == CO_E_CLASSSTRING || hr == CO_E_DLLNOTFOUND ||
         hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

// kelvane.dll's own registration: missing, or naming a file that is gone.
bool HintComponent(HRESULT hr, bool outOfProcess) {
  WideText path, command;
  // No ProgID, or no class: nothing of the registration is there to go on.
  if (hr == CO_E_CLASSSTRING ||
      !RegisteredText(L"CLSID", CLSID_Kelvane, L"InprocServer32", nullptr, KEY_WOW64_32KEY, &path)) {
    if (!outOfProcess && !IsNotRegistered(hr)) return false;
    RegisterCommand(L"kelvane.dll", Side::ThirtyTwoBit, &command);
    Hint({L"kelvane.dll is not registered; register it with: ", command.Get()});
    return true;
  }
  if (IsFile(path.Get())) return false;
  RegisterCommand(L"kelvane.dll", Side::ThirtyTwoBit, &command);
  Hint({L"kelvane.dll is registered as \"", path.Get(), L"\", which is not there; register it where it is with: ",
        command.Get()});
  return true;
}

// The hosting out of process: the class's AppID in this program's view, and
// the AppID's DllSurrogate naming a file that is there.
bool HintHosting() {
  WideText appId, surrogate, command;
  const bool hosted = RegisteredText(L"CLSID", CLSID_Kelvane, nullptr, L"AppID", kOwnView, &appId) &&
                      RegisteredText(L"AppID", CLSID_Kelvane, nullptr, L"DllSurrogate", KEY_WOW64_32KEY, &surrogate);
  RegisterHostingCommand(&command);
  if (!hosted) {
    Hint({L"Kelvane is not hosted out of process; register the hosting with: ", command.Get()});
    return true;
  }
  if (IsFile(surrogate.Get())) return false;
  Hint({L"the hosting names the surrogate \"", surrogate.Get(), L"\", which is not there; register it again with: ",
        command.Get()});
  return true;
}

// The proxy/stub DLLs: this program's side, then (for a 64-bit program) the
// surrogate's 32-bit side.
bool HintProxyStubs() {
  WideText path, command;
  if (!RegisteredText(L"CLSID", kProxyStubClsid, L"InProcServer32", nullptr, kOwnView, &path)) {
    RegisterCommand(L"kelvaneps.dll", Side::Own, &command);
    Hint({sizeof(void*) == 8 ? L"the 64-bit kelvaneps.dll is not registered, so Kelvane's interfaces cannot reach "
                               L"this program; register it with: "
                             : L"kelvaneps.dll is not registered, so Kelvane's interfaces cannot cross to the "
                               L"surrogate; register it with: ",
          command.Get()});
    return true;
  }
  if (sizeof(void*) == 8 &&
      !RegisteredText(L"CLSID", kProxyStubClsid, L"InProcServer32", nullptr, KEY_WOW64_32KEY, &path)) {
    RegisterCommand(L"kelvaneps.dll", Side::ThirtyTwoBit, &command);
    Hint({L"the 32-bit kelvaneps.dll, the surrogate's side, is not registered; register it with: ", command.Get()});
    return true;
  }
  return false;
}

// With every piece registered and there: the surrogate ended in the middle
// of the creation (it was killed, or kelvane.dll failed in it). Under Wine
// one that ends before its class object is registered makes the creation
// fail with E_NOINTERFACE (where Windows says CO_E_SERVER_EXEC_FAILURE);
// one that ends inside the creation's call, with the RPC run time's word,
// which every later creation gets too once Wine kept a killed one's class.
bool HintSurrogateEnded(HRESULT hr) {
  if (hr == E_NOINTERFACE || hr == CO_E_SERVER_EXEC_FAILURE) {
    Hint({L"the surrogate ended before it could create Kelvane (it was ended, or kelvane.dll failed to load in "
          L"it); run the command again"});
    return true;
  }
  if (!MeansServerGone(hr)) return false;
  Hint({L"the surrogate ended while it created Kelvane; run the command again (under Wine, once a surrogate was "
        L"killed its class stays registered and every creation fails so until the prefix's services restart: "
        L"wineserver -k)"});
  return true;
}

}  // namespace

void HintCreationFailure(HRESULT hr, bool outOfProcess) {
  if (HintComponent(hr, outOfProcess) || !outOfProcess) return;
  if (HintHosting() || HintProxyStubs()) return;
  HintSurrogateEnded(hr);
}
