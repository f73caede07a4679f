#pragma once
// Batcher's merge-exchange sort: a fixed sequence of compare-exchange steps
// that depends only on the element count. It works in place and allocates
// nothing; an element is moved only by swapping it with another.
#include <cstddef>

// `mustExchange(a[i], a[i + d])` says whether the pair changes places.
template <class T, class MustExchange>
void MergeExchangeSort(T* a, size_t count, MustExchange mustExchange) {
  if (count < 2) return;
  size_t top = 1;  // 2^(t-1), with t the least integer such that 2^t >= count
  while (top * 2 < count) top *= 2;
  for (size_t p = top; p > 0; p /= 2) {
    size_t q = top;
    size_t r = 0;
    size_t d = p;
    for (;;) {
      for (size_t i = 0; i + d < count; ++i) {
        if ((i & p) == r && mustExchange(a[i], a[i + d])) {
          T held = a[i];
          a[i] = a[i + d];
          a[i + d] = held;
        }
      }
      if (q == p) break;
      d = q - p;
      q /= 2;
      r = p;
    }
  }
}
