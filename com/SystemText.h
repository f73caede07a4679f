#pragma once
// Texts that the system hands out into a caller's buffer, read whole into a
// WideText however long they are: a variable of the environment, the
// temporary folder, a full path. Each replaces what `out` held, an earlier
// failure of it included. Header-only, like WideText, so that every
// module and program can use them.
#include <windows.h>

#include "com/LastError.h"
#include "com/WideText.h"

// The value of the environment variable `name`: S_OK, S_FALSE when it is
// unset or empty (`out` empty), or E_OUTOFMEMORY.
inline HRESULT ReadEnvironmentText(const wchar_t* name, WideText* out) {
  out->Restart();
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
  for (DWORD size = MAX_PATH + 1;;) {
    out->Restart();
    if (!out->Reserve(size)) return E_OUTOFMEMORY;
    const DWORD got = GetTempPathW(size, out->Data());
    if (got == 0) return LastErrorResult();
    if (got < size) {
      out->SetLength(got);
      return S_OK;
    }
    size = got + 1;  // too small: `got` is what the folder needs
  }
}

// The full path of `given`, as this process's current folder makes it ("."
// and ".." resolved): S_OK, the system's error, ERROR_FILENAME_EXCED_RANGE
// for one longer than any path can be, or E_OUTOFMEMORY.
inline HRESULT ReadFullPath(const wchar_t* given, WideText* out) {
  for (DWORD size = MAX_PATH;;) {
    out->Restart();
    if (!out->Reserve(size)) return E_OUTOFMEMORY;
    const DWORD got = GetFullPathNameW(given, size, out->Data(), nullptr);
    if (got == 0) return LastErrorResult();
    if (got < size) {
      out->SetLength(got);
      return S_OK;
    }
    if (got > 32768) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    size = got;  // too small: `got` is what the path needs, its null included
  }
}
