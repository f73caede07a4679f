#pragma once
// The baselines: the least that each operation's contract allows, written
// as plainly as possible over plain arrays, and what a user would pick
// instead of the enumerator's sort.
#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <utility>

namespace bench {

// The floor of unpacking: one pass over the packed text, and for each
// TAB-terminated name one SysAllocStringLen into an array of `n` slots,
// which it allocates. Returns that array (null when memory ran out).
BSTR* UnpackFloor(const wchar_t* packed, size_t n);
// n SysAllocString copies of `names` into an array that it allocates.
BSTR* CopyNames(BSTR const* names, size_t n);
// Frees what the two above made.
void FreeNames(BSTR* names, size_t n);

// Algorithm M (Batcher's merge-exchange) over a[0..n), transcribed step by
// step: every i below n - d with (i AND p) == r is one compare-exchange
// step. With `kCount` the steps are counted and returned; otherwise 0.
template <bool kCount, class T, class MustExchange>
long long BareMergeExchange(T* a, size_t n, MustExchange mustExchange) {
  long long steps = 0;
  if (n < 2) return steps;
  unsigned t = 0;
  while ((size_t{1} << t) < n) ++t;  // the least t with 2^t >= n
  const size_t top = size_t{1} << (t - 1);
  for (size_t p = top; p > 0; p >>= 1) {
    size_t q = top, r = 0, d = p;
    for (;;) {
      for (size_t i = 0; i + d < n; ++i) {
        if ((i & p) != r) continue;
        if (kCount) ++steps;
        if (mustExchange(a[i], a[i + d])) std::swap(a[i], a[i + d]);
      }
      if (q == p) break;
      d = q - p;
      q >>= 1;
      r = p;
    }
  }
  return steps;
}

}  // namespace bench
