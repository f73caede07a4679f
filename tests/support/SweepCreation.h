#pragma once
// The allocation-failure sweep of one creation that hands out an IUnknown:
// every run either fails with E_OUTOFMEMORY and hands out null, or succeeds
// with an object whose only reference the caller then gives back.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "tests/support/Sweep.h"

namespace seam {

inline long SweepCreation(const char* scenario, const std::function<HRESULT(void** made)>& create) {
  return Sweep(scenario, [&create](Injection& fault) {
    void* made = reinterpret_cast<void*>(1);
    fault.Arm();
    const HRESULT hr = create(&made);
    if (fault.Disarm()) {
      EXPECT_EQ(E_OUTOFMEMORY, hr);
      EXPECT_EQ(nullptr, made);
    } else {
      ASSERT_EQ(S_OK, hr);
      EXPECT_EQ(0u, static_cast<IUnknown*>(made)->Release());
    }
  });
}

}  // namespace seam
