/*
 * Translates the text of a sort or filter option into the enumerator's mode number. Both public
 * functions pass their own name table and highest mode to one shared lookup, which tries the names
 * first and then a single digit.
 */
#include "cli/Modes.h"

#include <cwchar>

#include "kelvane.h"

namespace {

struct ModeName {
  const wchar_t* name;
  int mode;
};

const ModeName kSortModes[] = {
    {L"ascending", TavSortAscending},
    {L"ascending-nocase", TavSortAscendingCaseBlind},
    {L"descending", TavSortDescending},
    {L"descending-nocase", TavSortDescendingCaseBlind},
    {L"natural", TavSortNatural},
    {L"natural-nocase", TavSortNaturalCaseBlind},
    {L"natural-mixed", TavSortNaturalMixed},
};
const ModeName kFilterModes[] = {
    {L"letters", TavFilterLetters},
    {L"digits", TavFilterDigits},
    {L"alnum", TavFilterLettersOrDigits},
};

// Names must match exactly, case included. With a highest mode of 8, "4" gives 4, while "9" and
// "12" give 0. The digit is not checked against the table, so a mode without a name can still be
// chosen by number. The highest mode must stay below 10.
template <size_t N>
int ModeOf(const wchar_t* text, const ModeName (&names)[N], int highest) {
  if (!text) return 0;
  for (const ModeName& m : names) {
    if (wcscmp(text, m.name) == 0) return m.mode;
  }
  // A number: one digit from 1 to the highest mode, nothing else.
  if (text[0] >= L'1' && text[0] <= L'0' + highest && text[1] == L'\0') return text[0] - L'0';
  return 0;
}

}  // namespace

int SortModeOf(const wchar_t* text) { return ModeOf(text, kSortModes, TavSortNaturalMixed); }
int FilterModeOf(const wchar_t* text) { return ModeOf(text, kFilterModes, TavFilterLettersOrDigits); }
