#include "cli/HintText.h"

#include <cwchar>

#include "cli/Output.h"
#include "com/FileAttributes.h"
#include "com/GuidText.h"
#include "com/RegistryText.h"
#include "com/ScopedRegKey.h"
#include "kelvane.h"

void Hint(std::initializer_list<const wchar_t*> pieces) {
  WideText text;
  for (const wchar_t* piece : pieces) text.Append(piece);
  Hint(text);
}

void Hint(const WideText& text) {
  if (!text.Ok()) return;
  WriteLine(Stream::Err, L"kelvane: hint: ", text.Get());
}

void KeepFolder(WideText* path) {
  size_t end = 0;
  for (size_t i = 0; i < path->Length(); ++i) {
    if (path->Get()[i] == L'\\' || path->Get()[i] == L'/') end = i + 1;
  }
  path->Truncate(end);
}

namespace {

// Drops the quotes around a registered path.
void Unquote(WideText* path) {
  const size_t length = path->Length();
  if (length < 2 || path->Get()[0] != L'"' || path->Get()[length - 1] != L'"') return;
  WideText inner;
  inner.Append(path->Get() + 1, length - 2);
  path->Truncate(0);
  if (inner.Ok()) path->Append(inner.Get(), inner.Length());
}

}  // namespace

bool RegisteredText(const wchar_t* tree, REFGUID guid, const wchar_t* sub, const wchar_t* value, REGSAM view,
                    WideText* text) {
  WideText key;
  key.Append(tree).Append(L'\\').Append(GuidText(guid).Get());
  if (sub) key.Append(L'\\').Append(sub);
  if (!key.Ok()) return false;
  ScopedRegKey opened;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.Get(), 0, KEY_QUERY_VALUE | view, opened.Receive()) != ERROR_SUCCESS) {
    return false;
  }
  if (FAILED(ReadRegistryText(opened.Get(), nullptr, value, text))) return false;
  Unquote(text);
  return text->Ok() && text->Length() != 0;
}

bool RegisteredServerFolder(REFCLSID clsid, WideText* folder) {
  // The servers are 32-bit DLLs, registered in the 32-bit view, which a
  // 64-bit build of this program does not see by default.
  if (!RegisteredText(L"CLSID", clsid, L"InprocServer32", nullptr, KEY_WOW64_32KEY, folder)) return false;
  KeepFolder(folder);
  return folder->Length() != 0;
}

namespace {

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The folder that holds this program, with its separator; false if unknown.
bool ProgramFolder(WideText* folder) {
  for (DWORD size = MAX_PATH;; size *= 2) {
    folder->Restart();
    if (!folder->Reserve(size)) return false;
    const DWORD got = GetModuleFileNameW(nullptr, folder->Data(), size);
    if (got == 0) return false;
    if (got < size) {
      folder->SetLength(got);
      break;
    }
    if (size >= 32768) return false;
  }
  KeepFolder(folder);
  return true;
}

// Where the file `name` of `side` lies: beside this program; a 32-bit file
// seen from a 64-bit program also in the folder above (the SDK's bin/ over
// bin/x64/) or beside the registered kelvane.dll (the x64 package). False
// when it is in none of them.
bool Locate(const wchar_t* name, Side side, WideText* path) {
  const bool otherSide = side == Side::ThirtyTwoBit && sizeof(void*) == 8;
  if (!ProgramFolder(path)) return false;
  if (otherSide) {
    // Without its separator, so that the folder above is kept.
    if (path->Length() > 1) path->Truncate(path->Length() - 1);
    KeepFolder(path);
  }
  path->Append(name);
  if (path->Ok() && IsFile(path->Get())) return true;
  if (!otherSide || !RegisteredServerFolder(CLSID_Kelvane, path)) return false;
  path->Append(name);
  return path->Ok() && IsFile(path->Get());
}

// `command` = `program` and `name` where it lies, quoted, and `tail`.
void Command(const wchar_t* program, const wchar_t* name, Side side, const wchar_t* tail, WideText* command) {
  command->Restart();
  command->Append(UnderWine() ? L"wine " : L"").Append(program);
  WideText path;
  if (Locate(name, side, &path)) {
    command->Append(L'"').Append(path.Get(), path.Length()).Append(L'"');
  } else {
    command->Append(name);
  }
  command->Append(tail);
}

}  // namespace

void RegisterCommand(const wchar_t* name, Side side, WideText* command) {
  Command(L"regsvr32 ", name, side, L"", command);
}

void RegisterHostingCommand(WideText* command) {
  Command(L"", L"kelvane-surrogate.exe", Side::ThirtyTwoBit, L" /RegServer", command);
}
