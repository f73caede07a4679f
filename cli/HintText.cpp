#include "cli/HintText.h"

#include <cwchar>

#include "cli/Output.h"
#include "com/FileAttributes.h"
#include "com/GuidText.h"
#include "com/ScopedRegKey.h"
#include "kelvane.h"

void Hint(std::initializer_list<const wchar_t*> pieces) {
  Write(Stream::Err, L"kelvane: hint: ");
  for (const wchar_t* piece : pieces) Write(Stream::Err, piece);
  Write(Stream::Err, L"\n", 1);
}

void KeepFolder(wchar_t* path) {
  wchar_t* end = path;
  for (wchar_t* p = path; *p; ++p) {
    if (*p == L'\\' || *p == L'/') end = p + 1;
  }
  *end = L'\0';
}

void Append(wchar_t* buffer, size_t capacity, const wchar_t* more) {
  const size_t length = wcslen(buffer);
  if (length + wcslen(more) < capacity) wcscpy(buffer + length, more);
}

void Unquote(wchar_t* path) {
  const size_t length = wcslen(path);
  if (length >= 2 && path[0] == L'"' && path[length - 1] == L'"') {
    wmemmove(path, path + 1, length - 2);
    path[length - 2] = L'\0';
  }
}

bool RegisteredText(const wchar_t* tree, REFGUID guid, const wchar_t* sub, const wchar_t* value, REGSAM view,
                    wchar_t* text) {
  constexpr size_t kKeyChars = 96;
  wchar_t key[kKeyChars] = L"";
  Append(key, kKeyChars, tree);
  Append(key, kKeyChars, L"\\");
  Append(key, kKeyChars, GuidText(guid).Get());
  if (sub) {
    Append(key, kKeyChars, L"\\");
    Append(key, kKeyChars, sub);
  }
  ScopedRegKey opened;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_QUERY_VALUE | view, opened.Receive()) != ERROR_SUCCESS) {
    return false;
  }
  DWORD bytes = kPathChars * sizeof(wchar_t);
  if (RegGetValueW(opened.Get(), nullptr, value, RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS) {
    return false;
  }
  Unquote(text);
  return *text != L'\0';
}

bool RegisteredServerFolder(REFCLSID clsid, wchar_t* folder) {
  // The servers are 32-bit DLLs, registered in the 32-bit view, which a
  // 64-bit build of this program does not see by default.
  if (!RegisteredText(L"CLSID", clsid, L"InprocServer32", nullptr, KEY_WOW64_32KEY, folder)) return false;
  KeepFolder(folder);
  return *folder != L'\0';
}

namespace {

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The folder that holds this program, with its separator; false if unknown.
bool ProgramFolder(wchar_t* folder) {
  const DWORD got = GetModuleFileNameW(nullptr, folder, kPathChars);
  if (got == 0 || got >= kPathChars) return false;
  KeepFolder(folder);
  return true;
}

// Where the file `name` of `side` lies: beside this program; a 32-bit file
// seen from a 64-bit program also in the folder above (the SDK's bin/ over
// bin/x64/) or beside the registered kelvane.dll (the x64 package). False
// when it is in none of them.
bool Locate(const wchar_t* name, Side side, wchar_t* path) {
  const bool otherSide = side == Side::ThirtyTwoBit && sizeof(void*) == 8;
  if (!ProgramFolder(path)) return false;
  if (otherSide) {
    const size_t length = wcslen(path);
    if (length > 1) path[length - 1] = L'\0';  // the separator, so that the folder above is kept
    KeepFolder(path);
  }
  Append(path, kPathChars, name);
  if (IsFile(path)) return true;
  if (!otherSide || !RegisteredServerFolder(CLSID_Kelvane, path)) return false;
  Append(path, kPathChars, name);
  return IsFile(path);
}

// `command` = `program` and `name` where it lies, quoted, and `tail`.
void Command(const wchar_t* program, const wchar_t* name, Side side, const wchar_t* tail, wchar_t* command) {
  wcscpy(command, UnderWine() ? L"wine " : L"");
  Append(command, kCommandChars, program);
  static wchar_t path[kPathChars];
  if (Locate(name, side, path)) {
    Append(command, kCommandChars, L"\"");
    Append(command, kCommandChars, path);
    Append(command, kCommandChars, L"\"");
  } else {
    Append(command, kCommandChars, name);
  }
  Append(command, kCommandChars, tail);
}

}  // namespace

void RegisterCommand(const wchar_t* name, Side side, wchar_t* command) {
  Command(L"regsvr32 ", name, side, L"", command);
}

void RegisterHostingCommand(wchar_t* command) {
  Command(L"", L"kelvane-surrogate.exe", Side::ThirtyTwoBit, L" /RegServer", command);
}
