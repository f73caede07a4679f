#pragma once
// WriteAll: writes every byte to a file, pipe or console handle, in pieces
// that WriteFile's DWORD can count. A write that moves nothing is a failure,
// so a stuck handle cannot spin the loop.
#include <windows.h>

#include <cstddef>

#include "com/LastError.h"

inline HRESULT WriteAll(HANDLE handle, const char* bytes, size_t size) {
  constexpr size_t kPiece = 1 << 20;
  while (size) {
    const DWORD chunk = static_cast<DWORD>(size > kPiece ? kPiece : size);
    DWORD written = 0;
    if (!WriteFile(handle, bytes, chunk, &written, nullptr)) return LastErrorResult();
    if (written == 0) return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    bytes += written;
    size -= written;
  }
  return S_OK;
}
