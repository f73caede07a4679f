#pragma once
// A string value of the registry read as the registry really holds it: of
// any length up to a limit, with or without its terminating null (the
// registry promises none), an odd byte at the end ignored, and a value that
// another process changes in between asked for again. Header-only, like
// WideText, so that every module and program can use it.
#include <windows.h>

#include <cwchar>

#include "com/ScopedRegKey.h"
#include "com/WideText.h"

// Reads the value `name` of `key` into `out`, up to its end or its first
// null, and its type into `*type` (REG_SZ or REG_EXPAND_SZ, not expanded).
// ERROR_SUCCESS; ERROR_FILE_NOT_FOUND when there is no such value;
// ERROR_DATATYPE_MISMATCH for a value of another type; ERROR_FILENAME_EXCED_RANGE
// for one of more than `longest` characters; ERROR_OUTOFMEMORY; or the
// registry's own error.
inline LONG ReadRegistryValueText(HKEY key, const wchar_t* name, size_t longest, WideText* out, DWORD* type) {
  out->Restart();
  DWORD bytes = 0;
  LONG result = RegQueryValueExW(key, name, nullptr, type, nullptr, &bytes);
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) return result;
    if (*type != REG_SZ && *type != REG_EXPAND_SZ) return ERROR_DATATYPE_MISMATCH;
    const size_t characters = bytes / sizeof(wchar_t);
    if (characters > longest + 1) return ERROR_FILENAME_EXCED_RANGE;  // a null may follow the text
    out->Clear();
    if (!out->Reserve(characters + 1)) return ERROR_OUTOFMEMORY;
    DWORD got = static_cast<DWORD>((characters + 1) * sizeof(wchar_t));
    result = RegQueryValueExW(key, name, nullptr, type, reinterpret_cast<BYTE*>(out->Data()), &got);
    bytes = got;
    if (result != ERROR_SUCCESS) continue;  // grown or gone meanwhile: judged again
    if (*type != REG_SZ && *type != REG_EXPAND_SZ) return ERROR_DATATYPE_MISMATCH;
    out->Data()[got / sizeof(wchar_t)] = L'\0';
    out->SetLength(std::wcslen(out->Get()));
    return out->Length() > longest ? ERROR_FILENAME_EXCED_RANGE : ERROR_SUCCESS;
  }
  return result;
}

// Expands the %NAME% parts of `text` from this process's environment:
// ERROR_SUCCESS, ERROR_FILENAME_EXCED_RANGE when the result would be longer
// than `longest` characters, ERROR_OUTOFMEMORY or the system's error.
inline LONG ExpandEnvironmentText(WideText* text, size_t longest) {
  WideText expanded;
  DWORD size = static_cast<DWORD>(text->Length()) + 1;
  for (int attempt = 0; attempt < 4; ++attempt) {
    expanded.Clear();
    if (!expanded.Reserve(size)) return ERROR_OUTOFMEMORY;
    const DWORD needed = ExpandEnvironmentStringsW(text->Get(), expanded.Data(), size);
    if (needed == 0) return GetLastError() ? static_cast<LONG>(GetLastError()) : ERROR_INVALID_DATA;
    if (needed > longest + 1) return ERROR_FILENAME_EXCED_RANGE;
    if (needed <= size) {
      expanded.SetLength(needed - 1);
      text->Clear();
      text->Append(expanded.Get(), expanded.Length());
      return text->Ok() ? ERROR_SUCCESS : ERROR_OUTOFMEMORY;
    }
    size = needed;  // the environment changed in between: ask again
  }
  return ERROR_FILENAME_EXCED_RANGE;
}

// The string value `name` (null: the default value) of `subkey` (null: `key`
// itself) under `key`, up to `longest` characters, a REG_EXPAND_SZ expanded:
// ERROR_SUCCESS, ERROR_FILE_NOT_FOUND when the key or the value is not there,
// or the errors of ReadRegistryValueText and ExpandEnvironmentText.
inline LONG ReadExpandedRegistryText(HKEY key, const wchar_t* subkey, const wchar_t* name, size_t longest,
                                     WideText* out) {
  out->Restart();
  ScopedRegKey opened;
  if (subkey) {
    const LONG result = RegOpenKeyExW(key, subkey, 0, KEY_QUERY_VALUE, opened.Receive());
    if (result != ERROR_SUCCESS) return result;
  }
  DWORD type = REG_NONE;
  LONG result = ReadRegistryValueText(subkey ? opened.Get() : key, name, longest, out, &type);
  if (result == ERROR_SUCCESS && type == REG_EXPAND_SZ) result = ExpandEnvironmentText(out, longest);
  return result;
}

// The same, of any length a path can have, as an HRESULT: S_OK, the
// registry's error (ERROR_FILE_NOT_FOUND, ERROR_DATATYPE_MISMATCH for a value
// that is no string, ...) or E_OUTOFMEMORY; `text` is then empty.
inline HRESULT ReadRegistryText(HKEY key, const wchar_t* subkey, const wchar_t* name, WideText* text) {
  constexpr size_t kLongest = 32767;  // the longest path the system takes
  const LONG result = ReadExpandedRegistryText(key, subkey, name, kLongest, text);
  if (result == ERROR_SUCCESS) return S_OK;
  text->Clear();
  return result == ERROR_OUTOFMEMORY ? E_OUTOFMEMORY : HRESULT_FROM_WIN32(static_cast<DWORD>(result));
}
