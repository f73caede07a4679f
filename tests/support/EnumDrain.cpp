/*
 * Drains an enumerator into plain strings, with each BSTR owned by a ScopedBstr while it is
 * copied.
 */
#include "tests/support/EnumDrain.h"

#include <gtest/gtest.h>

#include "com/ScopedBstr.h"

Drained NextAll(IEnumTypeNames* e, ULONG batch) {
  Drained out{S_OK, {}};
  std::vector<BSTR> slots(batch, nullptr);
  for (;;) {
    ULONG fetched = 0;
    const HRESULT hr = e->RemNext(batch, slots.data(), &fetched);
    if (hr != S_OK && hr != S_FALSE) {
      out.hr = hr;
      return out;
    }
    // S_FALSE can come with a last, short batch, so the fetched names are read before the end is
    // tested.
    for (ULONG i = 0; i < fetched; ++i) {
      ScopedBstr owned(slots[i]);
      slots[i] = nullptr;
      out.names.emplace_back(owned.Get(), owned.Length());
    }
    if (hr == S_FALSE) return out;
  }
}

std::vector<std::wstring> RemainingNames(IEnumTypeNames* e) {
  Drained all = NextAll(e, 1);
  EXPECT_EQ(S_OK, all.hr) << "Next failed before the end";
  return all.names;
}
