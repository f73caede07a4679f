#pragma once
// Texts that the system hands out into a caller's buffer, read whole into a
// WideText however long they are: a variable of the environment, the
// temporary folder, a full path. Header-only, like WideText, so that every
// module and program can use them.
#include <windows.h>

#include "com/LastError.h"
#include "com/WideText.h"

// The value of the environment variable `name`: S_OK, S_FALSE when it is
// unset or empty (`out` empty), or E_OUTOFMEMORY.
inline HRESULT ReadEnvironmentText(const wchar_t* name, WideText* out) {
  out->Clear();
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  while (size > 1) {
    if (!out->Reserve(size)) return E_OUTOFMEMORY;
    const DWORD got = GetEnvironmentVariableW(name, out->Data(), size);
    if (got < size) {
      out->SetLength(got);
      return got ? S_OK : S_FALSE;
    }
    size = got;  // the value grew in between: asked again with its new size
  }
  return S_FALSE;
}

// The user's temporary folder, with its separator at the end: S_OK, the
// system's error, or E_OUTOFMEMORY.
inline HRESULT ReadTemporaryFolder(WideText* out) {
  out->Clear();
  if (!out->Reserve(MAX_PATH + 1)) return E_OUTOFMEMORY;
  const DWORD got = GetTempPathW(MAX_PATH + 1, out->Data());
  if (got == 0 || got > MAX_PATH) return LastErrorResult();
  out->SetLength(got);
  return S_OK;
}

// The full path of `given`, as this process's current folder makes it ("."
// and ".." resolved): S_OK, the system's error, ERROR_FILENAME_EXCED_RANGE
// for one longer than any path can be, or E_OUTOFMEMORY.
inline HRESULT ReadFullPath(const wchar_t* given, WideText* out) {
  for (DWORD size = MAX_PATH;; size *= 2) {
    out->Clear();
    if (!out->Reserve(size)) return E_OUTOFMEMORY;
    const DWORD got = GetFullPathNameW(given, size, out->Data(), nullptr);
    if (got == 0) return LastErrorResult();
    if (got < size) {
      out->SetLength(got);
      return S_OK;
    }
    if (size >= 32768) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  }
}
