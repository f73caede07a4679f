#pragma once
// Reading an enumerator to its end, as a client does: every copy it hands
// out is freed once read.
#include <windows.h>

#include <string>
#include <vector>

#include "kelvane.h"

// Next in batches of `batch` until the end. On a result other than S_OK or
// S_FALSE it stops and reports it in `hr`, with the names read so far.
struct Drained {
  HRESULT hr;
  std::vector<std::wstring> names;
};
Drained NextAll(IEnumTypeNames* e, ULONG batch);

// The names left, one Next at a time; any failure on the way fails the test.
std::vector<std::wstring> RemainingNames(IEnumTypeNames* e);
