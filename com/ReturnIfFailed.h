#pragma once
// RETURN_IF_FAILED(expression): where a failure is only passed up, the call
// and its check read as one line. The expression is evaluated once.
#include <windows.h>

#define RETURN_IF_FAILED(expression)              \
  do {                                            \
    const HRESULT failed_hr_ = (expression);      \
    if (FAILED(failed_hr_)) return failed_hr_;    \
  } while (0)
