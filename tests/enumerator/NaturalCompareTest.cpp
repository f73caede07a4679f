// The natural comparisons directly: the sign they give where Sort cannot
// show it, since no mode exchanges on a negative natural result.
#include <gtest/gtest.h>

#include "enumerator/NaturalCompare.h"

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

struct Row {
  const wchar_t* x;
  const wchar_t* y;
  int caseSensitive;
  int caseBlind;
  int mixed;
};

const Row kRows[] = {
    // Equal numbers: negative in both orders, whatever follows them.
    {L"a1x", L"a01", -1, -1, -1},
    {L"a01", L"a1x", -1, -1, -1},
    {L"A1", L"a1", -1, -1, -1},
    // Different numbers after the same prefix compare by value.
    {L"x10", L"x9", 1, 1, 1},
    {L"x9", L"x10", -1, -1, -1},
    // Without a number, or with different prefix lengths, the whole names.
    {L"abc", L"abc", 0, 0, 0},
    {L"", L"", 0, 0, 0},
    {L"Abc", L"abc", -1, 0, -1},
    {L"ab1", L"a1", 1, 1, 1},
    // Different prefixes decide before the numbers; the mixed order uses case
    // only when the first letters agree ignoring case.
    {L"b1", L"A2", 1, 1, 1},
    {L"Ab1", L"ab2", -1, -1, -1},
    {L"aB1", L"ab1", -1, -1, -1},
    {L"aB1", L"Ab1", 1, -1, 1},
};

TEST(NaturalCompareTest, SignsOfTheThreeNaturalComparisons) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(testing::Message() << "row " << (&r - kRows));
    EXPECT_EQ(r.caseSensitive, Sign(NaturalCompare(r.x, r.y)));
    EXPECT_EQ(r.caseBlind, Sign(NaturalCaseBlindCompare(r.x, r.y)));
    EXPECT_EQ(r.mixed, Sign(NaturalMixedCompare(r.x, r.y)));
  }
}

}  // namespace
