// Sort: the exchange test of every mode, run through Batcher's steps, as a
// client sees it through IEnumTypeNames.
#include <gtest/gtest.h>

#include <iterator>

#include "tests/enumerator/EnumTestSupport.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/SortExamples.h"

namespace {

using enumtest::Names;

TEST(SortTest, EveryModeGivesItsOrder) {
  for (size_t i = 0; i < std::size(kSortExamples); ++i) {
    const SortExample& c = kSortExamples[i];
    SCOPED_TRACE(testing::Message() << "case " << i << ", mode " << c.mode);
    ComPtr<IEnumTypeNames> e = enumtest::MakeEnum(c.input);
    ASSERT_TRUE(e);
    EXPECT_EQ(S_OK, e->Sort(c.mode));
    EXPECT_EQ(c.expected, enumtest::Items(e.Get()));
    EXPECT_EQ(c.expected, RemainingNames(e.Get()));
  }
}

TEST(SortTest, KeepsThePositionIndexAndAllocatesNothing) {
  ComPtr<IEnumTypeNames> e = enumtest::MakeEnum({L"d", L"c", L"b", L"a"});
  EXPECT_EQ((Names{L"d", L"c"}), enumtest::Next(e.Get(), 2).names);

  const long allocationsBefore = seam::Allocations();
  for (int mode = -1; mode <= 9; ++mode) EXPECT_EQ(S_OK, e->Sort(mode));
  EXPECT_EQ(S_OK, e->Sort(1));
  EXPECT_EQ(allocationsBefore, seam::Allocations());

  // The names still to come are those standing after index 2 of the new order.
  EXPECT_EQ((Names{L"c", L"d"}), RemainingNames(e.Get()));
  EXPECT_EQ(S_OK, e->Reset());
  EXPECT_EQ((Names{L"a", L"b", L"c", L"d"}), RemainingNames(e.Get()));
}

TEST(SortTest, ReordersNamesTheFilterHides) {
  ComPtr<IEnumTypeNames> e = enumtest::MakeEnum({L"b2", L"c", L"a"});
  EXPECT_EQ(S_OK, e->Filter(1));
  EXPECT_EQ(S_OK, e->Sort(1));
  EXPECT_EQ((Names{L"a", L"b2", L"c"}), enumtest::Items(e.Get()));
  EXPECT_EQ((Names{L"a", L"c"}), RemainingNames(e.Get()));
}

}  // namespace
