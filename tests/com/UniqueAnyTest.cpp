// The one owner template, through a kind that records every close: what it
// gives back and when, and the last-error code kept across its clean-up.
#include <gtest/gtest.h>
#include <windows.h>

#include <utility>
#include <vector>

#include "com/UniqueAny.h"

namespace {

// A resource is an int; 0 and -1 are empty; closing 13 fails; a close sets
// its own last-error code, as a system call would.
struct RecordedTraits {
  using Value = int;
  static std::vector<int>& Closed() {
    static std::vector<int> closed;
    return closed;
  }
  static Value Empty() { return 0; }
  static bool IsEmpty(Value v) { return v == 0 || v == -1; }
  static bool Close(Value v) {
    Closed().push_back(v);
    SetLastError(ERROR_INVALID_HANDLE);
    return v != 13;
  }
};
using Recorded = UniqueAny<RecordedTraits>;
using Closes = std::vector<int>;

class UniqueAnyTest : public testing::Test {
 protected:
  void SetUp() override { RecordedTraits::Closed().clear(); }
  const Closes& Closed() const { return RecordedTraits::Closed(); }
};

TEST_F(UniqueAnyTest, GivesBackWhatItHoldsOnceAndNothingElse) {
  {
    Recorded a(1);
    a.Reset(1);  // the same one again: still owned
    EXPECT_EQ(Closes{}, Closed());
    a.Reset(2);
    EXPECT_EQ(Closes{1}, Closed());
    Recorded b(std::move(a));
    EXPECT_FALSE(a.Valid());
    EXPECT_EQ(2, b.Get());
    Recorded c(3);
    c = std::move(b);  // c's own goes, b's is now c's
    EXPECT_EQ((Closes{1, 3}), Closed());
    EXPECT_EQ(2, c.Get());
    EXPECT_EQ(2, c.Release());
    EXPECT_FALSE(c);
  }
  EXPECT_EQ((Closes{1, 3}), Closed()) << "a released resource is not given back";
}

TEST_F(UniqueAnyTest, EmptyValuesOfTheKindAreNeverClosed) {
  for (int none : {0, -1}) {
    Recorded r(none);
    EXPECT_FALSE(r.Valid());
    EXPECT_EQ(0, r.Get()) << "every empty value reads as the kind's one empty value";
    EXPECT_TRUE(r.Close());
    r.Reset(none);
  }
  EXPECT_EQ(Closes{}, Closed());
}

TEST_F(UniqueAnyTest, ReceiveGivesBackFirstThenLendsTheSlot) {
  Recorded r(4);
  int* slot = r.Receive();
  EXPECT_EQ(Closes{4}, Closed());
  ASSERT_NE(nullptr, slot);
  EXPECT_EQ(0, *slot);
  *slot = 5;  // as an [out] parameter would fill it
  EXPECT_EQ(5, r.Get());
}

TEST_F(UniqueAnyTest, CloseSaysWhetherTheResourceWentAndIsEmptyEitherWay) {
  Recorded fails(13), works(14);
  EXPECT_FALSE(fails.Close());
  EXPECT_FALSE(fails.Valid());
  EXPECT_TRUE(works.Close());
  EXPECT_EQ((Closes{13, 14}), Closed());
}

TEST_F(UniqueAnyTest, ResetAndDestructionKeepTheLastErrorCode) {
  {
    Recorded r(6);
    SetLastError(ERROR_FILE_NOT_FOUND);
    r.Reset(7);
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    SetLastError(ERROR_ACCESS_DENIED);
  }
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  EXPECT_EQ((Closes{6, 7}), Closed());
}

}  // namespace
