/*
 * Repeats an operation while it fails with a busy error, until a deadline that is looked at only
 * after an attempt, so at least one is made.
 */
#include "simulator/BusyRetry.h"

bool IsBusyError(HRESULT hr) {
  return hr == HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) ||
         hr == HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION) ||
         hr == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
}

HRESULT RetryWhileBusy(HRESULT (*attempt)(void* context), void* context) {
  const ULONGLONG deadline = GetTickCount64() + kBusyRetryMs;
  DWORD pause = 0;
  for (;;) {
    const HRESULT hr = attempt(context);
    if (!IsBusyError(hr) || GetTickCount64() >= deadline) return hr;
    Sleep(pause);
    // The pauses run 0, 1, 2, 4, 8, 16 ms and then stay at 16.
    pause = pause ? (pause < 16 ? pause * 2 : 16) : 1;
  }
}
