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

namespace {

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The folder that holds this program, with its separator; false if unknown.
bool ProgramFolder(wchar_t* folder) {
  const DWORD got = GetModuleFileNameW(nullptr, folder, kPathChars);
  if (got == 0 || got >= kPathChars) return false;
  KeepFolder(folder);
  return true;
}

// The folder of the registered kelvane.dll, with its separator: where the
// packages put the 32-bit side.
bool RegisteredComponentFolder(wchar_t* folder) {
  wchar_t key[80] = L"CLSID\\";
  Append(key, 80, GuidText(CLSID_Kelvane).Get());
  Append(key, 80, L"\\InprocServer32");
  ScopedRegKey server;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, server.Receive()) !=
      ERROR_SUCCESS) {
    return false;
  }
  DWORD bytes = kPathChars * sizeof(wchar_t);
  if (RegGetValueW(server.Get(), nullptr, nullptr, RRF_RT_REG_SZ, nullptr, folder, &bytes) != ERROR_SUCCESS) {
    return false;
  }
  Unquote(folder);
  KeepFolder(folder);
  return *folder != L'\0';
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
  if (!otherSide || !RegisteredComponentFolder(path)) return false;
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
