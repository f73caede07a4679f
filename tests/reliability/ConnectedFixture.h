#pragma once
// A fake controller (STA), a client callback and one component initialised
// for /ctrl/CONFIG/dom, as most reliability scenarios need them. TearDown
// releases the component and proves every fake controller object was
// released exactly once and the callback's count is back at its own one.
#include <gtest/gtest.h>

#include <initializer_list>

#include "com/ComPtr.h"
#include "kelvane.h"
#include "tests/reliability/Reliability.h"
#include "tests/support/Sweep.h"
#include "tests/support/FakeCallback.h"
#include "tests/support/FakeController.h"

namespace rel {

constexpr wchar_t kUrl[] = L"/ctrl/CONFIG/dom";

inline bool OneOf(HRESULT hr, std::initializer_list<HRESULT> allowed) {
  for (HRESULT a : allowed)
    if (hr == a) return true;
  return false;
}

class ConnectedFixture : public testing::Test {
 protected:
  explicit ConnectedFixture(DWORD apartment = COINIT_APARTMENTTHREADED) : fake_(apartment) {}
  ConnectedFixture(const ConnectedFixture&) = delete;
  ConnectedFixture& operator=(const ConnectedFixture&) = delete;

  void SetUp() override {
    ASSERT_TRUE(fake_.Registered());
    kelvane_ = NewKelvane();
    ASSERT_TRUE(kelvane_);
    ScopedBstr url = MakeBstr(kUrl);
    ASSERT_EQ(S_OK, kelvane_->Init(url.Get()));
  }
  void TearDown() override {
    kelvane_.Reset();
    EXPECT_EQ(0, fake_.LiveObjects());
    EXPECT_EQ(0, fake_.OverReleases());
    EXPECT_EQ(1, callback_.Refs());
  }

  // The component still works: a normal call that needs no controller.
  void ExpectUsable(IKelvane* kelvane) {
    ScopedBstr five = MakeBstr(L"5");
    long n = 0;
    EXPECT_EQ(S_OK, kelvane->UnpackNoOfTypes(LentBstr(five.Get()), &n));
    EXPECT_EQ(5, n);
    EXPECT_TRUE(TraceLockFree(kelvane));
  }

  FakeController fake_;  // outlives the component
  FakeCallback callback_;
  ComPtr<IKelvane> kelvane_;
  // Every run of a sweep gives back every reference it took on a fake
  // controller object and on the callback.
  seam::SweepCounter fakeReferences_{"fake controller references",
                               [this] { return static_cast<long>(fake_.References()); }};
  seam::SweepCounter callbackReferences_{"callback references",
                                   [this] { return static_cast<long>(callback_.Refs()); }};
};

}  // namespace rel
