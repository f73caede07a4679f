#include "cli/Modes.h"

#include <cwchar>

namespace {

struct ModeName {
  const wchar_t* name;
  int mode;
};

const ModeName kSortModes[] = {
    {L"ascending", 1},  {L"ascending-nocase", 2}, {L"descending", 4},    {L"descending-nocase", 5},
    {L"natural", 6},    {L"natural-nocase", 7},   {L"natural-mixed", 8},
};
const ModeName kFilterModes[] = {{L"letters", 1}, {L"digits", 2}, {L"alnum", 3}};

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

int SortModeOf(const wchar_t* text) { return ModeOf(text, kSortModes, 8); }
int FilterModeOf(const wchar_t* text) { return ModeOf(text, kFilterModes, 3); }
