#pragma once
// The test-only allocation seam. Test programs link the product's static
// library, and the seam takes the place of the import slots through which
// that code reaches the string allocator and the critical-section call, and
// of the nothrow operator new. So tests can count live strings and make the
// k-th allocation fail, with no switch in the shipped DLL.
#include <windows.h>

#include <cstddef>

namespace seam {

// Live BSTRs: allocated through SysAllocString/SysAllocStringLen and not yet
// freed by SysFreeString or VariantClear. Counted on every thread.
long LiveBstrs();
// Every allocation made through the seam so far (strings, nothrow new,
// critical sections), on every thread.
long Allocations();

// Makes the k-th allocation (1-based) on the calling thread, counted from
// now, fail; every later one succeeds again. Off until armed.
void FailAt(long k);
// Stops injecting and returns whether the armed failure happened.
bool Disarm();
// How many allocations the arming thread made since FailAt.
long AllocationsSinceArmed();

// Called with every block that the nothrow scalar operator new hands out, on
// every thread, so that a test program can tell its objects apart by size
// (the product allocates its COM objects that way). Null: nothing is called.
typedef void (*NewObserver)(void* block, std::size_t size);
void SetNewObserver(NewObserver observer);

// Called before every SysAllocStringLen, on every thread, with the text it
// copies, so that a test can act as a caller whose data changes under a call.
// Null: nothing is called.
typedef void (*StringLenObserver)(const wchar_t* text, UINT length);
void SetStringLenObserver(StringLenObserver observer);

// Arms on construction and disarms when it goes.
class ScopedFailure {
 public:
  explicit ScopedFailure(long k) { FailAt(k); }
  ~ScopedFailure() { Disarm(); }
  ScopedFailure(const ScopedFailure&) = delete;
  ScopedFailure& operator=(const ScopedFailure&) = delete;
};

}  // namespace seam
