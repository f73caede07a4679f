#pragma once
// ScopedRegKey owns one open registry key and closes it when it goes.
#include <windows.h>

#include "com/UniqueAny.h"

struct RegKeyTraits {
  using Value = HKEY;
  static Value Empty() { return nullptr; }
  static bool IsEmpty(Value key) { return key == nullptr; }
  static bool Close(Value key) { return RegCloseKey(key) == ERROR_SUCCESS; }
};
using ScopedRegKey = UniqueAny<RegKeyTraits>;

// Whether `path` under `root` is there: S_OK when it is, S_FALSE when it is
// not, and the system's error when that cannot be told (access refused, ...).
inline HRESULT RegistryKeyPresence(HKEY root, const wchar_t* path) {
  HKEY opened = nullptr;
  const LONG error = RegOpenKeyExW(root, path, 0, KEY_READ, &opened);
  if (error == ERROR_SUCCESS) {
    ScopedRegKey key(opened);
    return S_OK;
  }
  // A failing open gave no handle out: what it wrote is not ours to close.
  if (error == ERROR_FILE_NOT_FOUND) return S_FALSE;
  return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
}
