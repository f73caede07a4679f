#include "cli/Hints.h"

#include <cwchar>
#include <cwctype>
#include <iterator>

#include "cli/HintText.h"
#include "cli/SaveAsNames.h"
#include "com/FileAttributes.h"
#include "kelvane.h"
#include "rules/DomainUrl.h"

namespace {

constexpr size_t kNameChars = rules::kLongestUrlName + 1;  // the longest name Init takes, and its null

// The simulator's data folder, found as the simulator finds it: TAVSIM_DATA
// (when `environment` says that the simulator runs with this process's),
// else the folder tavsim-data beside the DLL that serves the controller
// object. False when neither can be told.
bool SimulatorDataFolder(wchar_t* folder, bool environment) {
  const DWORD got = environment ? GetEnvironmentVariableW(L"TAVSIM_DATA", folder, kPathChars) : 0;
  if (got >= kPathChars) return false;
  if (got == 0) {
    if (!RegisteredServerFolder(CLSID_TavControllerObject, folder)) return false;
    Append(folder, kPathChars, L"tavsim-data");
  }
  size_t length = wcslen(folder);
  while (length > 1 && (folder[length - 1] == L'\\' || folder[length - 1] == L'/')) folder[--length] = 0;
  return true;
}

// /controller/PART/domain with no further slash, each name as long as Init
// takes: false for anything else.
bool SplitUrl(const wchar_t* url, wchar_t* controller, wchar_t* middle, wchar_t* domain) {
  rules::UrlParts parts;
  if (!rules::SplitDomainUrl(url, &parts)) return false;
  const rules::UrlPart* const from[3] = {&parts.controller, &parts.middle, &parts.domain};
  wchar_t* const to[3] = {controller, middle, domain};
  for (int i = 0; i < 3; ++i) {
    if (from[i]->length > rules::kLongestUrlName) return false;
    wmemcpy(to[i], from[i]->text, from[i]->length);
    to[i][from[i]->length] = L'\0';
  }
  return true;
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
  if (wcscmp(middle, rules::kConfigPart) == 0) return;
  if (EqualsIgnoringCase(middle, L"CONFIG")) {
    return Hint({L"CONFIG is written in capitals: /", controller, L"/CONFIG/", domain});
  }
  Hint({L"a URL reads /controller/CONFIG/domain: \"", middle, L"\" stands where CONFIG belongs"});
}

// Out of process the simulator runs in the surrogate, with the environment
// of the client that started it, which need not be this one.
void HintSurrogateData(const wchar_t* what) {
  static wchar_t folder[kPathChars];
  if (!SimulatorDataFolder(folder, false)) wcscpy(folder, L"tavsim-data beside tavsim.dll");
  Hint({L"the simulator runs in the surrogate, which ", what, L": its data folder is the TAVSIM_DATA of the "
        L"client that started the surrogate, else \"", folder, L"\""});
}

void HintUnknownController(const wchar_t* url, bool outOfProcess) {
  wchar_t controller[kNameChars], middle[kNameChars], domain[kNameChars];
  if (!SplitUrl(url, controller, middle, domain)) return;
  static wchar_t what[kNameChars + 32];
  if (outOfProcess) {
    wcscpy(what, L"has no controller \"");
    Append(what, std::size(what), controller);
    Append(what, std::size(what), L"\"");
    return HintSurrogateData(what);
  }
  static wchar_t folder[kPathChars];
  if (!SimulatorDataFolder(folder, true)) {
    return Hint({L"the simulator's data folder (TAVSIM_DATA, else tavsim-data beside tavsim.dll) "
                 L"has no controller \"", controller, L"\""});
  }
  if (!IsFolder(folder)) {
    return Hint({L"the simulator's data folder \"", folder, L"\" does not exist; TAVSIM_DATA names another"});
  }
  Hint({L"the simulator's data folder \"", folder, L"\" has no controller \"", controller,
        L"\" (TAVSIM_DATA names another data folder)"});
}

void HintUnknownDomain(const wchar_t* url, bool outOfProcess) {
  wchar_t controller[kNameChars], middle[kNameChars], domain[kNameChars];
  if (!SplitUrl(url, controller, middle, domain)) return;
  if (outOfProcess) {
    static wchar_t what[2 * kNameChars + 48];
    wcscpy(what, L"has no domain \"");
    Append(what, std::size(what), domain);
    Append(what, std::size(what), L"\" of the controller \"");
    Append(what, std::size(what), controller);
    Append(what, std::size(what), L"\"");
    return HintSurrogateData(what);
  }
  static wchar_t folder[kPathChars];
  if (!SimulatorDataFolder(folder, true)) {
    return Hint({L"the controller \"", controller, L"\" has no domain \"", domain, L"\""});
  }
  Append(folder, kPathChars, L"\\");
  Append(folder, kPathChars, controller);
  Hint({L"the controller's domains are the files in \"", folder,
        L"\" and those saved in its storage folder; \"", domain, L"\" is none of them"});
}

// A controller or domain name that the simulator refuses as a file name: a
// blank or dot at its end, a blank at its start, or another of its rules.
void HintInvalidName(const wchar_t* url) {
  wchar_t parts[3][kNameChars];
  if (!SplitUrl(url, parts[0], parts[1], parts[2])) return;
  const wchar_t* const kinds[3] = {L"controller", nullptr, L"domain"};
  for (int i = 0; i < 3; i += 2) {
    const wchar_t* name = parts[i];
    const size_t length = wcslen(name);
    const wchar_t* flaw = name[0] == L' '             ? L"\" starts with a blank"
                          : name[length - 1] == L' ' ? L"\" ends in a blank"
                          : name[length - 1] == L'.' ? L"\" ends in a dot"
                                                      : nullptr;
    if (flaw) {
      // The URL as it was meant: each name without its blanks and dots at the ends.
      static wchar_t meant[3 * kNameChars + 8];
      wcscpy(meant, L"");
      for (int j = 0; j < 3; ++j) {
        const wchar_t* start = parts[j];
        size_t end = wcslen(start);
        while (*start == L' ') ++start, --end;
        while (end > 0 && (start[end - 1] == L' ' || start[end - 1] == L'.')) --end;
        wchar_t trimmed[kNameChars];
        wmemcpy(trimmed, start, end);
        trimmed[end] = L'\0';
        Append(meant, std::size(meant), L"/");
        Append(meant, std::size(meant), trimmed);
      }
      return Hint({L"the ", kinds[i], L" \"", name, flaw, L", which the simulator's names may not: ", meant});
    }
    wchar_t unit = 0;
    if (const wchar_t* rule = SimulatorRuleBroken(name, &unit)) {
      return Hint({L"the ", kinds[i], L" \"", name, L"\": ", rule});
    }
  }
}

void DescribeUnit(wchar_t unit, wchar_t* text) {
  swprintf(text, 16, L" (U+%04X)", static_cast<unsigned>(unit));
}

}  // namespace

void HintInitFailure(HRESULT hr, const wchar_t* url, bool outOfProcess) {
  if (hr == E_INVALIDARG) return HintUrl(url);
  if (hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) return HintUnknownController(url, outOfProcess);
  if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) return HintUnknownDomain(url, outOfProcess);
  if (hr == HRESULT_FROM_WIN32(ERROR_INVALID_NAME)) return HintInvalidName(url);
  if (hr == HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME)) {
    // The simulator's own text for this refusal stays with the controller
    // object, which Init does not pass on.
    return Hint({L"the simulator refuses its folder settings: neither TAVSIM_STORAGE nor TAVSIM_DATA may be a "
                 L"root folder, and neither may be the other or lie inside it (the data folder is never written)"});
  }
  if (hr == REGDB_E_CLASSNOTREG || hr == CO_E_DLLNOTFOUND || hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)) {
    static wchar_t command[kCommandChars];
    RegisterCommand(L"tavsim.dll", Side::ThirtyTwoBit, command);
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
