#pragma once
// LastErrorResult: the failure of a system call, from its last-error code.
// A call that failed without setting one still reads as a failure, never as
// HRESULT_FROM_WIN32(0), which is S_OK.
#include <windows.h>

inline HRESULT LastErrorResult() {
  const DWORD code = GetLastError();
  return code ? HRESULT_FROM_WIN32(code) : E_FAIL;
}
