// ScopedHandle: the handle it owns is closed once, when it goes or is
// replaced, and never when it was given away or is no handle at all.
#include <gtest/gtest.h>

#include <utility>

#include "com/ScopedHandle.h"

namespace {

bool IsOpen(HANDLE h) {
  DWORD flags = 0;
  return GetHandleInformation(h, &flags) != 0;
}

HANDLE NewEvent() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }

TEST(ScopedHandleTest, ClosesWhatItOwnsOnce) {
  HANDLE raw = NewEvent();
  ASSERT_TRUE(IsOpen(raw));
  {
    ScopedHandle a(raw);
    EXPECT_TRUE(a);
    ScopedHandle b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(raw, b.Get());
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));
}

TEST(ScopedHandleTest, ResetClosesTheOldOneAndKeepsTheSameOne) {
  HANDLE first = NewEvent();
  HANDLE second = NewEvent();
  ScopedHandle h(first);
  h.Reset(first);  // the same handle again: still open, still owned
  EXPECT_TRUE(IsOpen(first));
  h.Reset(second);
  EXPECT_FALSE(IsOpen(first));
  EXPECT_TRUE(IsOpen(second));
  h.Reset();
  EXPECT_FALSE(IsOpen(second));
  EXPECT_FALSE(h);
}

TEST(ScopedHandleTest, ReleaseGivesTheHandleAway) {
  HANDLE raw = NewEvent();
  {
    ScopedHandle h(raw);
    EXPECT_EQ(raw, h.Release());
  }
  EXPECT_TRUE(IsOpen(raw));
  ScopedHandle owner(raw);  // closes it at the end of the test
}

TEST(ScopedHandleTest, NoHandleIsNeverClosed) {
  for (HANDLE none : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    ScopedHandle h(none);
    EXPECT_FALSE(h);
    SetLastError(ERROR_SUCCESS);
    h.Reset();
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());  // CloseHandle was not called
  }
}

}  // namespace
