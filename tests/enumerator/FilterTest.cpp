// Filter and UnFilter: which names Next hands out, and how the filter meets
// the position.
#include <gtest/gtest.h>

#include <iterator>

#include "tests/enumerator/EnumTestSupport.h"

namespace {

using enumtest::Names;

struct FilterCase {
  int mode;
  Names input;
  Names passing;
};

const FilterCase kFilterCases[] = {
    // The empty name passes every mode.
    {2, {L"ab", L"12", L"c3", L"45", L""}, {L"12", L"45", L""}},
    {1, {L"abc", L"caf\u00e9", L"ab1", L""}, {L"abc", L"caf\u00e9", L""}},
    {3, {L"ab1", L"x\u00b2", L"a_b", L""}, {L"ab1", L"x\u00b2", L""}},
    // Any other mode lets every name through.
    {0, {L"a_b", L"1", L"", L"\uffff"}, {L"a_b", L"1", L"", L"\uffff"}},
    {7, {L"a_b", L"1", L"", L"\uffff"}, {L"a_b", L"1", L"", L"\uffff"}},
    // Below 256 the table decides: the three superscripts are digits; the
    // Latin-1 letters are U+00C0..U+00FF without U+00D7 and U+00F7, and
    // not U+00AA or U+00B5.
    {2,
     {L"\u00b2\u00b3\u00b9", L"0123456789", L"\u00bc", L"\u00aa"},
     {L"\u00b2\u00b3\u00b9", L"0123456789"}},
    {1,
     {L"\u00c0\u00d8\u00f8\u00ff", L"\u00d7", L"\u00f7", L"\u00aa", L"\u00b5", L"Zz"},
     {L"\u00c0\u00d8\u00f8\u00ff", L"Zz"}},
    // From 256 up the platform's Unicode data decides; U+FFFF is in neither
    // class.
    {1, {L"\u03a9\u0436", L"\uffff", L"\u0663"}, {L"\u03a9\u0436"}},
    {2, {L"\u0663\uff10", L"\uffff", L"\u03a9"}, {L"\u0663\uff10"}},
    {3, {L"\u03a9\u0663", L"a\uffff"}, {L"\u03a9\u0663"}},
};

TEST(FilterTest, EveryModePassesItsClass) {
  for (size_t i = 0; i < std::size(kFilterCases); ++i) {
    const FilterCase& c = kFilterCases[i];
    SCOPED_TRACE(testing::Message() << "case " << i << ", mode " << c.mode);
    ComPtr<IEnumTypeNames> e = enumtest::MakeEnum(c.input);
    ASSERT_TRUE(e);
    EXPECT_EQ(S_OK, e->Filter(c.mode));
    EXPECT_EQ(c.passing, RemainingNames(e.Get()));
    // The storage itself is untouched.
    EXPECT_EQ(c.input, enumtest::Items(e.Get()));
  }
}

TEST(FilterTest, NextPassesOverWhatFailsAndStaysAfterWhatItFetched) {
  ComPtr<IEnumTypeNames> e = enumtest::MakeEnum({L"ab", L"12", L"c3", L"45"});
  EXPECT_EQ(S_OK, e->Filter(2));
  enumtest::Fetched first = enumtest::Next(e.Get(), 1);
  EXPECT_EQ(S_OK, first.hr);
  EXPECT_EQ((Names{L"12"}), first.names);

  enumtest::Fetched rest = enumtest::Next(e.Get(), 5);
  EXPECT_EQ(S_FALSE, rest.hr);
  EXPECT_EQ(1u, rest.count);
  EXPECT_EQ((Names{L"45"}), rest.names);
}

TEST(FilterTest, UnFilterShowsOnlyWhatIsStillAheadUntilReset) {
  ComPtr<IEnumTypeNames> e = enumtest::MakeEnum({L"ab", L"12", L"c3", L"45", L"d"});
  EXPECT_EQ(S_OK, e->Filter(2));
  EXPECT_EQ((Names{L"12", L"45"}), enumtest::Next(e.Get(), 2).names);
  EXPECT_EQ(S_OK, e->UnFilter());
  EXPECT_EQ((Names{L"d"}), RemainingNames(e.Get()));
  EXPECT_EQ(S_OK, e->Reset());
  EXPECT_EQ((Names{L"ab", L"12", L"c3", L"45", L"d"}), RemainingNames(e.Get()));
}

TEST(FilterTest, FilterNeitherMovesThePositionNorCountsForSkip) {
  ComPtr<IEnumTypeNames> e = enumtest::MakeEnum({L"a", L"1", L"b", L"2", L"c"});
  EXPECT_EQ((Names{L"a"}), enumtest::Next(e.Get(), 1).names);
  EXPECT_EQ(S_OK, e->Filter(1));
  // Each Skip steps over one stored name, whether or not it passes: first
  // "1", then "b".
  EXPECT_EQ(S_OK, e->Skip(1));
  EXPECT_EQ(S_OK, e->Skip(1));
  EXPECT_EQ((Names{L"c"}), RemainingNames(e.Get()));
  // A later Filter replaces the mode.
  EXPECT_EQ(S_OK, e->Reset());
  EXPECT_EQ(S_OK, e->Filter(2));
  EXPECT_EQ((Names{L"1", L"2"}), RemainingNames(e.Get()));
}

}  // namespace
