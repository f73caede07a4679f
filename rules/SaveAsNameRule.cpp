/*
 * Scans a name of given length and returns the first flaw found, changing nothing.
 */
#include "rules/SaveAsNameRule.h"

namespace rules {

SaveAsNameVerdict CheckSaveAsName(const wchar_t* name, size_t length) {
  if (!name || length == 0) return {SaveAsNameFlaw::kEmpty, 0};
  // Runs to `length`, not to a null, so a null inside is reached.
  for (size_t i = 0; i < length; ++i) {
    const wchar_t c = name[i];
    if (c == L'"') return {SaveAsNameFlaw::kQuote, 0};
    if (c < L' ' || c == L'\x7F') return {SaveAsNameFlaw::kControlCharacter, c};
  }
  if (length > kLongestSaveAsName) return {SaveAsNameFlaw::kTooLong, 0};
  return {SaveAsNameFlaw::kNone, 0};
}

}  // namespace rules
