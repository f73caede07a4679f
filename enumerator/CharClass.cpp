/*
 * Asks the C runtime about units from 256 up, first turning away 0xFFFF, which is WEOF on Windows.
 */
#include "enumerator/CharClass.h"

#include <wctype.h>

namespace {

constexpr unsigned kNonCharacter = 0xFFFF;

}  // namespace

bool IsUnicodeDigit(unsigned unit) {
  return unit != kNonCharacter && iswdigit(static_cast<wint_t>(unit));
}

bool IsUnicodeAlpha(unsigned unit) {
  return unit != kNonCharacter && iswalpha(static_cast<wint_t>(unit));
}
