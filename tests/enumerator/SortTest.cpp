// Sort: the exchange test of every mode, run through Batcher's steps, as a
// client sees it through IEnumTypeNames.
#include <gtest/gtest.h>

#include <iterator>

#include "tests/enumerator/EnumTestSupport.h"
#include "tests/support/AllocSeam.h"

namespace {

using enumtest::Names;

struct SortCase {
  int mode;
  Names input;
  Names expected;
};

const SortCase kSortCases[] = {
    // Ordinal, natural and descending orders of numbered names.
    {1, {L"x10", L"x9", L"x100", L"x1"}, {L"x1", L"x10", L"x100", L"x9"}},
    {6, {L"x10", L"x9", L"x100", L"x1"}, {L"x1", L"x9", L"x10", L"x100"}},
    {4, {L"x10", L"x9", L"x100", L"x1"}, {L"x9", L"x100", L"x10", L"x1"}},
    // Names equal ignoring case still change places through other exchanges.
    {2, {L"b", L"a", L"A"}, {L"A", L"a", L"b"}},
    {3, {L"b", L"a", L"A"}, {L"A", L"a", L"b"}},
    {5, {L"b", L"A", L"c"}, {L"c", L"b", L"A"}},
    // With case, ignoring case, and mixed by first letter.
    {1, {L"beta", L"Alpha", L"alpha", L"Beta"}, {L"Alpha", L"Beta", L"alpha", L"beta"}},
    {7, {L"beta", L"Alpha", L"alpha", L"Beta"}, {L"alpha", L"Alpha", L"beta", L"Beta"}},
    {8, {L"beta", L"Alpha", L"alpha", L"Beta"}, {L"Alpha", L"alpha", L"Beta", L"beta"}},
    // The natural prefix maps to upper case, the plain case-blind order to
    // lower case: '_' falls on different sides of the letters.
    {7, {L"_1", L"a1"}, {L"a1", L"_1"}},
    {2, {L"_1", L"a1"}, {L"_1", L"a1"}},
    // Only ASCII letters are mapped.
    {2, {L"\u00e9", L"\u00c9"}, {L"\u00c9", L"\u00e9"}},
    // Equal numbers never exchange; what follows the number is not compared.
    {6, {L"a1x", L"a1y", L"a01"}, {L"a1x", L"a1y", L"a01"}},
    // Names that begin with digits compare by value too.
    {6, {L"9x", L"10x"}, {L"9x", L"10x"}},
    {7, {L"9x", L"10x"}, {L"9x", L"10x"}},
    {8, {L"9x", L"10x"}, {L"9x", L"10x"}},
    {1, {L"9x", L"10x"}, {L"10x", L"9x"}},
    {6, {L"10", L"9"}, {L"9", L"10"}},
    // Numbers beyond 2147483647 read as 2147483647.
    {6, {L"x2147483648", L"x2147483647"}, {L"x2147483648", L"x2147483647"}},
    {6, {L"x99999999999", L"x2147483646"}, {L"x2147483646", L"x99999999999"}},
    // A superscript digit starts the number; it is not one of '0'..'9', so
    // the number there reads as 0.
    {6, {L"x\u00b2", L"x1"}, {L"x\u00b2", L"x1"}},
    // Any other mode exchanges at every step.
    {0, {L"a", L"b", L"c"}, {L"b", L"a", L"c"}},
    {9, {L"a", L"b", L"c"}, {L"b", L"a", L"c"}},
    {-1, {L"a", L"b", L"c", L"d"}, {L"d", L"b", L"c", L"a"}},
    // Nothing to do below two names.
    {0, {}, {}},
    {1, {L"z"}, {L"z"}},
};

TEST(SortTest, EveryModeGivesItsOrder) {
  for (size_t i = 0; i < std::size(kSortCases); ++i) {
    const SortCase& c = kSortCases[i];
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
