/*
 * Makes arrays of BSTRs with new[] and takes them apart again, so an array must come back here for
 * release with the n it was made with.
 */
#include "bench/Baselines.h"

#include <new>

namespace bench {

BSTR* UnpackFloor(const wchar_t* packed, size_t n) {
  BSTR* names = new (std::nothrow) BSTR[n ? n : 1];
  if (!names) return nullptr;
  size_t k = 0;
  const wchar_t* start = packed;
  for (const wchar_t* p = packed; *p && k < n; ++p) {
    // A name is stored only when its tab is reached, so text after the last tab is dropped.
    if (*p != L'\t') continue;
    names[k++] = SysAllocStringLen(start, static_cast<UINT>(p - start));
    start = p + 1;
  }
  while (k < n) names[k++] = nullptr;  // a shorter list than promised
  return names;
}

BSTR* CopyNames(BSTR const* names, size_t n) {
  BSTR* copies = new (std::nothrow) BSTR[n ? n : 1];
  if (!copies) return nullptr;
  for (size_t i = 0; i < n; ++i) copies[i] = SysAllocString(names[i]);
  return copies;
}

void FreeNames(BSTR* names, size_t n) {
  if (!names) return;
  for (size_t i = 0; i < n; ++i) SysFreeString(names[i]);
  delete[] names;
}

}  // namespace bench
