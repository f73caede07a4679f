#include "simulator/Folders.h"

#include <cwchar>

#include "com/ModulePath.h"
#include "com/ReturnIfFailed.h"
#include "com/SystemText.h"
#include "rules/PathSpelling.h"
#include "rules/SimulatorSettings.h"
#include "simulator/Failure.h"
#include "simulator/UserSettings.h"

namespace {

using rules::IsSeparator;

void DropTrailingSeparators(WideText* path) {
  path->Truncate(rules::WithoutTrailingSeparators(path->Get(), path->Length()));
}

// The folder that holds this module (the DLL, or the program it is linked into).
HRESULT ModuleFolder(WideText* out) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&ModuleFolder), &module)) {
    return LastErrorResult();
  }
  ModulePath path;
  RETURN_IF_FAILED(path.Read(module));
  const wchar_t* name = path.Get();
  size_t length = std::wcslen(name);
  while (length && !IsSeparator(name[length - 1])) --length;
  out->Clear();
  return out->Append(name, length ? length - 1 : 0).Ok() ? S_OK : E_OUTOFMEMORY;
}

// Turns the folder `path` into a full path, with "." and ".." resolved, the
// separators turned into backslashes, no "\\?\" or "\\.\" in front and
// no separator at the end. A root folder is refused: the simulator keeps its
// controllers in folders of their own below it. `variable` names the setting
// that `path` came from (null for a default).
HRESULT MakeFullFolderPath(WideText* path, const wchar_t* variable, ScopedBstr* error) {
  WideText given;
  given.Append(path->Get());
  if (!given.Ok()) return E_OUTOFMEMORY;
  for (size_t i = 0; i < path->Length(); ++i) {
    if (path->Data()[i] == L'/') path->Data()[i] = L'\\';
  }
  const wchar_t* text = path->Get();
  WideText plain;
  const rules::PlainSpelling spelling = rules::WithoutLongPathPrefix(text, true);
  if (spelling.share) plain.Append(L"\\\\");
  plain.Append(text + spelling.skip);
  if (!plain.Ok()) return E_OUTOFMEMORY;
  const HRESULT full = ReadFullPath(plain.Get(), path);
  if (full == E_OUTOFMEMORY || full == HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE)) return full;
  if (FAILED(full)) return Fail(error, full, {L"cannot make a full path of the folder \"", given.Get(), L"\""});
  DropTrailingSeparators(path);
  if (!path->Ok()) return E_OUTOFMEMORY;
  if (rules::IsRootFolder(path->Get(), path->Length())) {
    return Fail(error, HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME),
                {variable ? variable : L"the folder", L" \"", given.Get(),
                 L"\" is a root folder; the simulator needs a folder of its own below it"});
  }
  return S_OK;
}

// The folder that `variable` names, else the user's `userSetting`: S_FALSE
// when neither is set. `*setting` names the one that was read (null for
// neither, whose default is named by no setting).
HRESULT ReadFolderSetting(const wchar_t* variable, const wchar_t* userSetting, WideText* out,
                          const wchar_t** setting, ScopedBstr* error) {
  *setting = variable;
  HRESULT hr = ReadEnvironmentText(variable, out);
  if (FAILED(hr)) return Fail(error, hr, {L"cannot read the variable ", variable});
  if (hr == S_OK) return S_OK;
  *setting = userSetting;
  hr = ReadUserSetting(userSetting, out, error);
  if (hr == S_FALSE) *setting = nullptr;
  return hr;
}

}  // namespace

void AppendPathPart(WideText* path, const wchar_t* name) { path->Append(L'\\').Append(name); }

HRESULT DataFolder(WideText* out, ScopedBstr* error) {
  const wchar_t* setting = nullptr;
  HRESULT hr = ReadFolderSetting(rules::kDataVariable, rules::kDataSetting, out, &setting, error);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) {
    hr = ModuleFolder(out);
    if (SUCCEEDED(hr)) AppendPathPart(out, rules::kDefaultDataFolder);
    if (FAILED(hr)) return Fail(error, hr, {L"cannot tell the simulator's data folder"});
  }
  return MakeFullFolderPath(out, setting, error);
}

HRESULT StorageFolder(WideText* out, ScopedBstr* error) {
  const wchar_t* setting = nullptr;
  HRESULT hr = ReadFolderSetting(rules::kStorageVariable, rules::kStorageSetting, out, &setting, error);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) {
    hr = ReadEnvironmentText(rules::kStorageBaseVariable, out);
    if (hr == S_FALSE) hr = ReadTemporaryFolder(out);
    if (SUCCEEDED(hr)) {
      DropTrailingSeparators(out);
      AppendPathPart(out, rules::kDefaultStorageFolder);
    }
    if (FAILED(hr)) return Fail(error, hr, {L"cannot tell the simulator's storage folder"});
  }
  return MakeFullFolderPath(out, setting, error);
}
