#include "cli/Hints.h"

#include <initializer_list>
#include <cwchar>
#include <cwctype>

#include "cli/Output.h"
#include "cli/SaveAsNames.h"
#include "com/FileAttributes.h"
#include "com/GuidText.h"
#include "com/ScopedRegKey.h"
#include "kelvane.h"

namespace {

constexpr size_t kPathChars = 32768;  // the longest path Windows has
constexpr size_t kNameChars = 128;    // the longest controller or domain name Init takes, and its null

void Hint(std::initializer_list<const wchar_t*> pieces) {
  Write(Stream::Err, L"kelvane: hint: ");
  for (const wchar_t* piece : pieces) Write(Stream::Err, piece);
  Write(Stream::Err, L"\n", 1);
}

bool IsNotRegistered(HRESULT hr) {
  return hr == REGDB_E_CLASSNOTREG || hr == CO_E_CLASSSTRING || hr == CO_E_DLLNOTFOUND ||
         hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

// Cuts `path` after its last separator, keeping the separator.
void KeepFolder(wchar_t* path) {
  wchar_t* end = path;
  for (wchar_t* p = path; *p; ++p) {
    if (*p == L'\\' || *p == L'/') end = p + 1;
  }
  *end = L'\0';
}

// Appends `more` to the text in `buffer` of `capacity` characters; a text
// that would not fit is left as it was.
void Append(wchar_t* buffer, size_t capacity, const wchar_t* more) {
  const size_t length = wcslen(buffer);
  if (length + wcslen(more) < capacity) wcscpy(buffer + length, more);
}

// The command that registers `dll`: its full path when it lies beside this
// program, as it does in the SDK; under Wine, through wine.
constexpr size_t kCommandChars = kPathChars + 32;

void RegisterCommand(const wchar_t* dll, wchar_t* command) {
  const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  wcscpy(command, wine ? L"wine regsvr32 " : L"regsvr32 ");
  static wchar_t path[kPathChars];
  const DWORD got = GetModuleFileNameW(nullptr, path, kPathChars);
  if (got == 0 || got >= kPathChars) return Append(command, kCommandChars, dll);
  KeepFolder(path);
  Append(path, kPathChars, dll);
  if (!IsFile(path)) return Append(command, kCommandChars, dll);
  Append(command, kCommandChars, L"\"");
  Append(command, kCommandChars, path);
  Append(command, kCommandChars, L"\"");
}

// The simulator's data folder, found as the simulator finds it: TAVSIM_DATA,
// else the folder tavsim-data beside the DLL that serves the controller
// object. False when neither can be told.
bool SimulatorDataFolder(wchar_t* folder) {
  const DWORD got = GetEnvironmentVariableW(L"TAVSIM_DATA", folder, kPathChars);
  if (got >= kPathChars) return false;
  if (got == 0) {
    constexpr size_t kKeyChars = 80;
    wchar_t key[kKeyChars] = L"CLSID\\";
    Append(key, kKeyChars, GuidText(CLSID_TavControllerObject).Get());
    Append(key, kKeyChars, L"\\InprocServer32");
    // The simulator is a 32-bit DLL, registered in the 32-bit view, which a
    // 64-bit build of this program does not see by default.
    ScopedRegKey server;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, server.Receive()) !=
        ERROR_SUCCESS) {
      return false;
    }
    DWORD bytes = kPathChars * sizeof(wchar_t);
    if (RegGetValueW(server.Get(), nullptr, nullptr, RRF_RT_REG_SZ, nullptr, folder, &bytes) != ERROR_SUCCESS) {
      return false;
    }
    // A registered path may stand in quotes.
    if (folder[0] == L'"') wmemmove(folder, folder + 1, wcslen(folder));
    KeepFolder(folder);
    if (!*folder) return false;
    Append(folder, kPathChars, L"tavsim-data");
  }
  size_t length = wcslen(folder);
  while (length > 1 && (folder[length - 1] == L'\\' || folder[length - 1] == L'/')) folder[--length] = 0;
  return true;
}

// /controller/PART/domain with no further slash: false for anything else.
bool SplitUrl(const wchar_t* url, wchar_t* controller, wchar_t* middle, wchar_t* domain) {
  if (!url || url[0] != L'/') return false;
  wchar_t* parts[3] = {controller, middle, domain};
  const wchar_t* p = url + 1;
  for (int i = 0; i < 3; ++i) {
    size_t length = 0;
    while (p[length] && p[length] != L'/') ++length;
    if (length == 0 || length >= kNameChars) return false;
    wmemcpy(parts[i], p, length);
    parts[i][length] = L'\0';
    p += length;
    if (i < 2 && *p++ != L'/') return false;
  }
  return *p == L'\0';
}

bool EqualsIgnoringCase(const wchar_t* a, const wchar_t* b) {
  for (; *a && *b; ++a, ++b) {
    if (towupper(*a) != towupper(*b)) return false;
  }
  return *a == *b;
}

// A URL of the right form that Kelvane still refused gets no hint: what is
// wrong with it is not for the client to guess.
void HintUrl(const wchar_t* url) {
  wchar_t controller[kNameChars], middle[kNameChars], domain[kNameChars];
  if (!SplitUrl(url, controller, middle, domain)) {
    return Hint({L"a URL reads /controller/CONFIG/domain, for example /demo/CONFIG/Axes"});
  }
  if (wcscmp(middle, L"CONFIG") == 0) return;
  if (EqualsIgnoringCase(middle, L"CONFIG")) {
    return Hint({L"CONFIG is written in capitals: /", controller, L"/CONFIG/", domain});
  }
  Hint({L"a URL reads /controller/CONFIG/domain: \"", middle, L"\" stands where CONFIG belongs"});
}

void HintUnknownController(const wchar_t* url) {
  wchar_t controller[kNameChars], middle[kNameChars], domain[kNameChars];
  if (!SplitUrl(url, controller, middle, domain)) return;
  static wchar_t folder[kPathChars];
  if (!SimulatorDataFolder(folder)) {
    return Hint({L"the simulator's data folder (TAVSIM_DATA, else tavsim-data beside tavsim.dll) "
                 L"has no controller \"", controller, L"\""});
  }
  if (!IsFolder(folder)) {
    return Hint({L"the simulator's data folder \"", folder, L"\" does not exist; TAVSIM_DATA names another"});
  }
  Hint({L"the simulator's data folder \"", folder, L"\" has no controller \"", controller,
        L"\" (TAVSIM_DATA names another data folder)"});
}

void HintUnknownDomain(const wchar_t* url) {
  wchar_t controller[kNameChars], middle[kNameChars], domain[kNameChars];
  if (!SplitUrl(url, controller, middle, domain)) return;
  static wchar_t folder[kPathChars];
  if (!SimulatorDataFolder(folder)) {
    return Hint({L"the controller \"", controller, L"\" has no domain \"", domain, L"\""});
  }
  Append(folder, kPathChars, L"\\");
  Append(folder, kPathChars, controller);
  Hint({L"the controller's domains are the files in \"", folder,
        L"\" and those saved in its storage folder; \"", domain, L"\" is none of them"});
}

void DescribeUnit(wchar_t unit, wchar_t* text) {
  swprintf(text, 16, L" (U+%04X)", static_cast<unsigned>(unit));
}

}  // namespace

void HintCreationFailure(HRESULT hr) {
  if (!IsNotRegistered(hr)) return;
  static wchar_t command[kCommandChars];
  RegisterCommand(L"kelvane.dll", command);
  Hint({L"kelvane.dll is not registered; register it with: ", command});
}

void HintInitFailure(HRESULT hr, const wchar_t* url) {
  if (hr == E_INVALIDARG) return HintUrl(url);
  if (hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) return HintUnknownController(url);
  if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) return HintUnknownDomain(url);
  if (hr == HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME)) {
    // The simulator's own text for this refusal stays with the controller
    // object, which Init does not pass on.
    return Hint({L"the simulator refuses its folder settings: neither TAVSIM_STORAGE nor TAVSIM_DATA may be a "
                 L"root folder, and neither may be the other or lie inside it (the data folder is never written)"});
  }
  if (hr == REGDB_E_CLASSNOTREG || hr == CO_E_DLLNOTFOUND || hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)) {
    static wchar_t command[kCommandChars];
    RegisterCommand(L"tavsim.dll", command);
    Hint({L"the controller-access components are not registered; for the simulator: ", command});
  }
}

void HintSaveAsFailure(HRESULT hr, const wchar_t* file) {
  wchar_t unit = 0;
  const wchar_t* rule = nullptr;
  if (hr == E_INVALIDARG) rule = ComponentRuleBroken(file, &unit);
  if (hr == HRESULT_FROM_WIN32(ERROR_INVALID_NAME)) {
    rule = SimulatorRuleBroken(file, &unit);
    if (!rule) rule = L"the simulator refuses a name that the file system could read as another file's";
  }
  if (!rule) return;
  wchar_t character[16] = L"";
  if (unit) DescribeUnit(unit, character);
  Hint({rule, character});
}
