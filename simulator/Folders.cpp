#include "simulator/Folders.h"

#include <cwchar>

#include "com/ModulePath.h"
#include "com/ReturnIfFailed.h"
#include "rules/PathSpelling.h"
#include "simulator/Failure.h"
#include "simulator/UserSettings.h"

namespace {

using rules::IsSeparator;

// The value of an environment variable; S_FALSE when it is unset or empty.
HRESULT ReadVariable(const wchar_t* name, WideText* out) {
  out->Clear();
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  while (size > 1) {
    if (!out->Reserve(size)) return E_OUTOFMEMORY;
    const DWORD got = GetEnvironmentVariableW(name, out->Data(), size);
    if (got < size) {
      out->SetLength(got);
      return got ? S_OK : S_FALSE;
    }
    size = got;  // the value grew in between: try again with its new size
  }
  return S_FALSE;
}

void DropTrailingSeparators(WideText* path) {
  size_t length = path->Length();
  const wchar_t* text = path->Get();
  while (length > 1 && IsSeparator(text[length - 1])) --length;
  path->Truncate(length);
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

HRESULT TemporaryFolder(WideText* out) {
  out->Clear();
  if (!out->Reserve(MAX_PATH + 1)) return E_OUTOFMEMORY;
  const DWORD got = GetTempPathW(MAX_PATH + 1, out->Data());
  if (got == 0 || got > MAX_PATH) return LastErrorResult();
  out->SetLength(got);
  return S_OK;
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
  for (DWORD size = MAX_PATH;; size *= 2) {
    path->Clear();
    if (!path->Reserve(size)) return E_OUTOFMEMORY;
    const DWORD got = GetFullPathNameW(plain.Get(), size, path->Data(), nullptr);
    if (got == 0) {
      const HRESULT hr = LastErrorResult();
      return Fail(error, hr, {L"cannot make a full path of the folder \"", given.Get(), L"\""});
    }
    if (got < size) {
      path->SetLength(got);
      break;
    }
    if (size >= 32768) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  }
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
  HRESULT hr = ReadVariable(variable, out);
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
  HRESULT hr = ReadFolderSetting(kDataVariable, kDataSetting, out, &setting, error);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) {
    hr = ModuleFolder(out);
    if (SUCCEEDED(hr)) AppendPathPart(out, kDefaultDataFolder);
    if (FAILED(hr)) return Fail(error, hr, {L"cannot tell the simulator's data folder"});
  }
  return MakeFullFolderPath(out, setting, error);
}

HRESULT StorageFolder(WideText* out, ScopedBstr* error) {
  const wchar_t* setting = nullptr;
  HRESULT hr = ReadFolderSetting(kStorageVariable, kStorageSetting, out, &setting, error);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) {
    hr = ReadVariable(L"LOCALAPPDATA", out);
    if (hr == S_FALSE) hr = TemporaryFolder(out);
    if (SUCCEEDED(hr)) {
      DropTrailingSeparators(out);
      AppendPathPart(out, L"tavsim");
    }
    if (FAILED(hr)) return Fail(error, hr, {L"cannot tell the simulator's storage folder"});
  }
  return MakeFullFolderPath(out, setting, error);
}
