#include "enumerator/CharClass.h"

#include <wctype.h>

namespace {

constexpr unsigned kFirstUnicodeUnit = 256;
constexpr unsigned kNonCharacter = 0xFFFF;

}  // namespace

bool IsDigitUnit(wchar_t unit) {
  const unsigned u = static_cast<unsigned short>(unit);
  if (u < kFirstUnicodeUnit) return (u >= L'0' && u <= L'9') || u == 0xB2 || u == 0xB3 || u == 0xB9;
  return u != kNonCharacter && iswdigit(static_cast<wint_t>(u));
}

bool IsAlphaUnit(wchar_t unit) {
  const unsigned u = static_cast<unsigned short>(unit);
  if (u < kFirstUnicodeUnit) {
    return (u >= L'A' && u <= L'Z') || (u >= L'a' && u <= L'z') ||
           (u >= 0xC0 && u != 0xD7 && u != 0xF7);
  }
  return u != kNonCharacter && iswalpha(static_cast<wint_t>(u));
}
