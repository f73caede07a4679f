/*
 * Computes expected results from plain strings: whether a URL scans, which names a TAB-separated
 * list holds, how two names compare, how a list is ordered and which names a filter passes. The
 * functions keep no state. Natural comparisons split a name where PrefixLength meets the first
 * digit, using the same digit test as the filter. Exchanges reduces a sort mode to the yes or no
 * that MergeExchange asks for before a swap.
 */
#include "tests/reliability/Models.h"

#include <windows.h>

namespace model {

// ---------------------------------------------------------------- URL

bool IsScanSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

UrlVerdict ScanUrl(const std::wstring& url) {
  const UrlVerdict invalid{false, L""};
  size_t i = 0;
  const size_t n = url.size();
  // "/": matched at the very first character; the format has no white space.
  if (i >= n || url[i] != L'/') return invalid;
  ++i;
  // %127[^/]: one to 127 characters other than '/'.
  const size_t controllerStart = i;
  while (i < n && url[i] != L'/' && i - controllerStart < 127) ++i;
  if (i == controllerStart) return invalid;
  const std::wstring controller = url.substr(controllerStart, i - controllerStart);
  // "/CONFIG/", character by character.
  const std::wstring literal = L"/CONFIG/";
  // A controller of 128 characters fails here: the scan stopped after 127, so the next unit is not
  // '/'.
  for (wchar_t expected : literal) {
    if (i >= n || url[i] != expected) return invalid;
    ++i;
  }
  // %127[^/] again: the domain name.
  const size_t domainStart = i;
  while (i < n && url[i] != L'/' && i - domainStart < 127) ++i;
  if (i == domainStart) return invalid;
  // %127s: skips white space; any other character is a third field.
  while (i < n && IsScanSpace(url[i])) ++i;
  // The domain itself takes in white space, so the skip above matters only after a full 127
  // characters; a further '/' is invalid.
  if (i < n) return invalid;
  return {true, controller};
}

// ---------------------------------------------------------------- list

std::vector<std::wstring> SplitNames(const std::wstring& packed) {
  std::vector<std::wstring> names;
  std::wstring current;
  for (wchar_t c : packed) {
    if (c == L'\0') break;
    if (c == L'\t') {
      // Two TABs in a row give an empty name, which is kept.
      names.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return names;  // whatever follows the last TAB is dropped
}

// ---------------------------------------------------------------- compare

namespace {

// Reads 0 past the end, so a shorter string sorts before its extensions and an embedded null ends
// the comparison.
unsigned Unit(const std::wstring& s, size_t i) {
  return i < s.size() ? static_cast<unsigned>(static_cast<std::uint16_t>(s[i])) : 0u;
}
unsigned Lower(unsigned c) { return c >= 0x41 && c <= 0x5A ? c + 0x20 : c; }
unsigned Upper(unsigned c) { return c >= 0x61 && c <= 0x7A ? c - 0x20 : c; }

// Compares up to `limit` code units after `map`, stopping at a null.
int Compare(const std::wstring& x, const std::wstring& y, size_t limit, unsigned (*map)(unsigned)) {
  for (size_t i = 0; i < limit; ++i) {
    const unsigned a = map(Unit(x, i));
    const unsigned b = map(Unit(y, i));
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) return 0;
  }
  return 0;
}
unsigned Same(unsigned c) { return c; }
constexpr size_t kAll = static_cast<size_t>(-1);

typedef int (*Whole)(const std::wstring&, const std::wstring&);
typedef int (*Prefix)(const std::wstring&, const std::wstring&, size_t);

// Numbers decide only when both names have equally long, equal prefixes followed by a digit;
// otherwise the whole strings are compared. "Name2" against "Name10" gives -1 because 2 is below
// 10, where Ordinal gives 1.
int Natural(const std::wstring& x, const std::wstring& y, Whole w, Prefix p) {
  const size_t a = PrefixLength(x);
  const size_t b = PrefixLength(y);
  if (a != b || a == x.size() || a == y.size()) return w(x, y);
  const int c = p(x, y, a);
  if (c != 0) return c;
  return NumberAt(x, a) > NumberAt(y, a) ? 1 : -1;  // equal numbers: negative
}

}  // namespace

int Ordinal(const std::wstring& x, const std::wstring& y) { return Compare(x, y, kAll, Same); }
int OrdinalPrefix(const std::wstring& x, const std::wstring& y, size_t n) {
  return Compare(x, y, n, Same);
}
// Folds to lower case, while CaseBlindPrefix folds to upper: '_' (0x5F) sorts before letters here
// but after them there.
int CaseBlind(const std::wstring& x, const std::wstring& y) { return Compare(x, y, kAll, Lower); }
int CaseBlindPrefix(const std::wstring& x, const std::wstring& y, size_t n) {
  return Compare(x, y, n, Upper);
}

size_t PrefixLength(const std::wstring& s) {
  size_t i = 0;
  while (i < s.size() && !IsDigitUnit(s[i])) ++i;
  return i;
}

// Reads ASCII digits only, so a superscript digit that ended the prefix yields 0. Larger values
// are held at 2147483648 while scanning, which keeps the next step from overflowing, and return
// 2147483647.
long NumberAt(const std::wstring& s, size_t position) {
  long long value = 0;
  for (size_t i = position; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
    value = value * 10 + (s[i] - L'0');
    if (value > 2147483647LL) value = 2147483647LL + 1;  // stays above the limit
  }
  return value > 2147483647LL ? 2147483647L : static_cast<long>(value);
}

int NaturalCaseSensitive(const std::wstring& x, const std::wstring& y) {
  return Natural(x, y, &Ordinal, &OrdinalPrefix);
}
int NaturalCaseBlind(const std::wstring& x, const std::wstring& y) {
  return Natural(x, y, &CaseBlind, &CaseBlindPrefix);
}
int NaturalMixed(const std::wstring& x, const std::wstring& y) {
  return Upper(Unit(x, 0)) == Upper(Unit(y, 0)) ? NaturalCaseSensitive(x, y)
                                                : NaturalCaseBlind(x, y);
}

// True means x, standing before y, must change places with it; in modes 1 to 8 a comparison result
// of 0 never swaps.
bool Exchanges(int mode, const std::wstring& x, const std::wstring& y) {
  switch (mode) {
    case 1: return Ordinal(x, y) > 0;
    case 2:
    case 3: return CaseBlind(x, y) > 0;
    case 4: return Ordinal(x, y) < 0;
    case 5: return CaseBlind(x, y) < 0;
    case 6: return NaturalCaseSensitive(x, y) > 0;
    case 7: return NaturalCaseBlind(x, y) > 0;
    case 8: return NaturalMixed(x, y) > 0;
    default: return true;
  }
}

// Batcher's merge exchange. The pairs visited depend only on the size, so even an inconsistent
// callback cannot prolong it. Five elements start with top = 4 and compare positions (0,4), then
// (0,2), (1,3), (2,4), then (0,1), (2,3), (1,4), (1,2), (3,4).
void MergeExchange(std::vector<int>& a, const std::function<bool(int, int)>& exchange) {
  const size_t n = a.size();
  if (n < 2) return;  // M1
  size_t t = 0;
  while ((size_t{1} << t) < n) ++t;
  const size_t top = size_t{1} << (t - 1);
  size_t p = top;
  do {
    size_t q = top, r = 0, d = p;  // M2
    for (;;) {
      for (size_t i = 0; i + d < n; ++i) {  // M3, M4
        if ((i & p) == r && exchange(a[i], a[i + d])) std::swap(a[i], a[i + d]);
      }
      if (q == p) break;  // M5
      // Needs q before it is halved.
      d = q - p;
      q /= 2;
      r = p;
    }
    p /= 2;  // M6
  } while (p > 0);
}

// ---------------------------------------------------------------- filter

namespace {

// The platform's own character type of one code unit, asked through the
// locale API rather than the run time's classification calls.
WORD CharType(wchar_t c) {
  WORD type = 0;
  return GetStringTypeW(CT_CTYPE1, &c, 1, &type) ? type : 0;
}

}  // namespace

bool IsDigitUnit(wchar_t c) {
  if (c < 256) return (c >= L'0' && c <= L'9') || c == 0xB2 || c == 0xB3 || c == 0xB9;
  if (c == 0xFFFF) return false;
  return (CharType(c) & C1_DIGIT) != 0;
}

bool IsAlphaUnit(wchar_t c) {
  // Excludes the multiplication and division signs, which lie among the accented letters.
  if (c < 256)
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') ||
           (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
  if (c == 0xFFFF) return false;
  return (CharType(c) & C1_ALPHA) != 0;
}

// An empty name passes in every mode, and modes other than 1 to 3 pass everything.
bool Passes(int mode, const std::wstring& name) {
  for (wchar_t c : name) {
    if (c == L'\0') break;
    const bool ok = mode == 1   ? IsAlphaUnit(c)
                    : mode == 2 ? IsDigitUnit(c)
                    : mode == 3 ? IsAlphaUnit(c) || IsDigitUnit(c)
                                : true;
    if (!ok) return false;
  }
  return true;
}

}  // namespace model
