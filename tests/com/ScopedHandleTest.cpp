// The kernel-handle owners close exactly what they hold, once.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>

#include "com/ScopedHandle.h"

namespace {

// Whether `handle` still names an open kernel object of this process.
bool IsOpen(HANDLE handle) {
  DWORD flags = 0;
  // The call fails for a closed handle. Windows may reuse a closed handle's value, so check right
  // after the close, before anything else is opened.
  return GetHandleInformation(handle, &flags) != FALSE;
}

TEST(ScopedHandleTest, ClosesWhatItOwnsOnceAndTreatsBothEmptyValuesAsEmpty) {
  HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(raw);
  {
    ScopedHandle a(raw);
    EXPECT_TRUE(a.Valid());
    ScopedHandle b(std::move(a));
    EXPECT_FALSE(a.Valid());
    EXPECT_EQ(raw, b.Get());
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw)) << "closed when its owner went";

  ScopedHandle invalid(INVALID_HANDLE_VALUE);
  EXPECT_FALSE(invalid.Valid());
  EXPECT_TRUE(invalid.Close()) << "nothing to close is no failure";

  HANDLE kept = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ScopedHandle owner(kept);
  EXPECT_EQ(kept, owner.Release());
  EXPECT_FALSE(owner.Valid());
  EXPECT_TRUE(IsOpen(kept)) << "released, not closed";
  // Takes the released handle back, so that Close has something to close and the event does not
  // leak.
  owner.Reset(kept);
  EXPECT_TRUE(owner.Close());
  EXPECT_FALSE(IsOpen(kept));
  EXPECT_FALSE(owner.Valid());
}

TEST(ScopedHandleTest, ResetClosesTheOldOneAndKeepsTheSameOne) {
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE second = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ScopedHandle h(first);
  // Closing the old handle without comparing first would leave `h` owning a closed one.
  h.Reset(first);  // the same handle again: still open, still owned
  EXPECT_TRUE(IsOpen(first));
  h.Reset(second);
  EXPECT_FALSE(IsOpen(first));
  EXPECT_TRUE(IsOpen(second));
  h.Reset();
  EXPECT_FALSE(IsOpen(second));
  EXPECT_FALSE(h);
}

TEST(ScopedHandleTest, NoHandleIsNeverClosed) {
  for (HANDLE none : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    ScopedHandle h(none);
    EXPECT_FALSE(h);
    // Clears any earlier error, so the comparison below sees only what Reset does.
    SetLastError(ERROR_SUCCESS);
    h.Reset();
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());  // CloseHandle was not called
  }
}

TEST(ScopedFindHandleTest, HoldsASearchAndTakesAFailedSearchAsEmpty) {
  WIN32_FIND_DATAW found;
  wchar_t folder[MAX_PATH + 1];
  ASSERT_TRUE(GetTempPathW(MAX_PATH + 1, folder));
  // GetTempPathW ends the path with a backslash, so the wildcard can follow directly.
  std::wstring pattern = std::wstring(folder) + L"*";
  HANDLE raw = FindFirstFileW(pattern.c_str(), &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, raw);
  {
    // A search handle is closed with FindClose, not CloseHandle, hence an owner type apart from
    // ScopedHandle.
    ScopedFindHandle search(raw);
    EXPECT_TRUE(search.Valid());
    EXPECT_EQ(raw, search.Get());
  }
  // FindFirstFileW reports failure as INVALID_HANDLE_VALUE, not null, so a test for null alone
  // would take this for a live search.
  ScopedFindHandle none(FindFirstFileW(L"Z:\\no-such-folder-anywhere\\*", &found));
  EXPECT_FALSE(none.Valid());
}

}  // namespace
