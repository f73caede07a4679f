#pragma once
// The documented orders of Sort, one row a mode and an input: checked against
// the enumerator as a client sees it, and against the reference model, so
// that their agreement means agreement with the documented rules.
#include <string>
#include <vector>

struct SortExample {
  int mode;
  std::vector<std::wstring> input;
  std::vector<std::wstring> expected;
};

inline const SortExample kSortExamples[] = {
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
    {0, {L"1", L"2", L"3", L"4"}, {L"4", L"2", L"3", L"1"}},
    // Nothing to do below two names.
    {0, {}, {}},
    {1, {L"z"}, {L"z"}},
};
