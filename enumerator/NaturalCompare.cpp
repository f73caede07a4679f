#include "enumerator/NaturalCompare.h"

#include <climits>

#include "enumerator/CharClass.h"

namespace {

unsigned Unit(wchar_t c) { return static_cast<unsigned short>(c); }
unsigned Lower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? Unit(c) + 0x20 : Unit(c); }
unsigned Upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? Unit(c) - 0x20 : Unit(c); }

// A null name is treated as empty.
const wchar_t* Text(const wchar_t* name) { return name ? name : L""; }

// The ordinal comparison over at most `count` code units after `map`.
template <class Map>
int CompareMapped(const wchar_t* x, const wchar_t* y, unsigned count, Map map) {
  x = Text(x);
  y = Text(y);
  for (unsigned i = 0; i < count; ++i) {
    const unsigned a = map(x[i]);
    const unsigned b = map(y[i]);
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) break;
  }
  return 0;
}

unsigned Length(const wchar_t* name) {
  unsigned n = 0;
  while (name[n]) ++n;
  return n;
}

// Code units before the first digit, or the whole length without one.
unsigned PrefixLength(const wchar_t* name) {
  name = Text(name);
  unsigned n = 0;
  while (name[n] && !IsDigitUnit(name[n])) ++n;
  return n;
}

// The decimal number that starts at `text`, as a base-10 reading of the run
// of '0'..'9' there; a value beyond 2147483647 reads as 2147483647, and a
// run that starts with any other digit reads as 0.
long NumberAt(const wchar_t* text) {
  text = Text(text);
  long value = 0;
  for (; *text >= L'0' && *text <= L'9'; ++text) {
    const long digit = *text - L'0';
    value = value > (LONG_MAX - digit) / 10 ? LONG_MAX : value * 10 + digit;
  }
  return value;
}

typedef int (*WholeCompare)(const wchar_t*, const wchar_t*);
typedef int (*PrefixCompare)(const wchar_t*, const wchar_t*, unsigned);

int Natural(const wchar_t* x, const wchar_t* y, WholeCompare whole, PrefixCompare prefix) {
  x = Text(x);
  y = Text(y);
  const unsigned a = PrefixLength(x);
  if (a != PrefixLength(y) || a == Length(x) || a == Length(y)) return whole(x, y);
  const int c = prefix(x, y, a);
  if (c != 0) return c;
  return NumberAt(x + a) > NumberAt(y + a) ? 1 : -1;
}

// Ordinal over at most `count` code units.
int OrdinalPrefixCompare(const wchar_t* x, const wchar_t* y, unsigned count) {
  return CompareMapped(x, y, count, Unit);
}
// Ordinal over at most `count` code units after mapping 'a'..'z' to upper
// case. The two case-blind comparisons thus disagree on where '[' .. '`'
// stand against letters: below them under the lower mapping, above them
// under the upper one.
int CaseBlindPrefixCompare(const wchar_t* x, const wchar_t* y, unsigned count) {
  return CompareMapped(x, y, count, Upper);
}

}  // namespace

int OrdinalCompare(const wchar_t* x, const wchar_t* y) {
  return CompareMapped(x, y, UINT_MAX, Unit);
}
int CaseBlindCompare(const wchar_t* x, const wchar_t* y) {
  return CompareMapped(x, y, UINT_MAX, Lower);
}


int NaturalCompare(const wchar_t* x, const wchar_t* y) {
  return Natural(x, y, OrdinalCompare, OrdinalPrefixCompare);
}
int NaturalCaseBlindCompare(const wchar_t* x, const wchar_t* y) {
  return Natural(x, y, CaseBlindCompare, CaseBlindPrefixCompare);
}
int NaturalMixedCompare(const wchar_t* x, const wchar_t* y) {
  return Upper(Text(x)[0]) == Upper(Text(y)[0]) ? NaturalCompare(x, y)
                                                : NaturalCaseBlindCompare(x, y);
}
