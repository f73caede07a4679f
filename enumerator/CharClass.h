#pragma once
// The two character classes that names are filtered by and that the natural
// orders find numbers with. Below 256 they are fixed tables, so that every
// host classifies the Latin-1 range alike; from 256 up the platform's
// Unicode character data decides.
//
// Below 256 the tests are inline: the natural orders test every code unit
// before a name's number at every compare-exchange step, and a call per code
// unit took about a third of a natural comparison's time. Only code units
// from 256 up call out, to the platform.

constexpr unsigned kFirstUnicodeUnit = 256;
// The classes from 256 up.
bool IsUnicodeDigit(unsigned unit);
bool IsUnicodeAlpha(unsigned unit);

// '0'..'9' and the superscripts U+00B2, U+00B3, U+00B9; from 256 up the
// platform's decimal digits. U+FFFF is never a digit.
inline bool IsDigitUnit(wchar_t unit) {
  const unsigned u = static_cast<unsigned short>(unit);
  if (u < kFirstUnicodeUnit)
    return (u >= L'0' && u <= L'9') || u == 0xB2 || u == 0xB3 || u == 0xB9;
  return IsUnicodeDigit(u);
}

// 'A'..'Z', 'a'..'z' and U+00C0..U+00FF except U+00D7 and U+00F7; from 256 up
// the platform's letters. U+FFFF is never a letter.
inline bool IsAlphaUnit(wchar_t unit) {
  const unsigned u = static_cast<unsigned short>(unit);
  if (u < kFirstUnicodeUnit) {
    return (u >= L'A' && u <= L'Z') || (u >= L'a' && u <= L'z') ||
           (u >= 0xC0 && u != 0xD7 && u != 0xF7);
  }
  return IsUnicodeAlpha(u);
}
