#pragma once
// Small reference models of the component's rules, written from the stated
// rules alone (not from the product's code), for the randomized tests to compare
// against: the URL form that Init accepts, the splitting of a packed name
// list, the comparisons and exchange tests of the sort modes, the
// merge-exchange sort step by step, and the filter classes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace model {

// --- URL: "/%127[^/]/CONFIG/%127[^/]%127s" must convert exactly two fields.
struct UrlVerdict {
  bool valid;
  std::wstring controller;  // when valid
};
// `url` is the text up to its first null.
UrlVerdict ScanUrl(const std::wstring& url);
bool IsScanSpace(wchar_t c);  // the white space that %s skips

// --- Packed list: the names before each TAB, up to the first null.
std::vector<std::wstring> SplitNames(const std::wstring& packed);

// --- Comparisons over code units (only the sign counts).
int Ordinal(const std::wstring& x, const std::wstring& y);
int OrdinalPrefix(const std::wstring& x, const std::wstring& y, size_t n);
int CaseBlind(const std::wstring& x, const std::wstring& y);  // lower mapping
int CaseBlindPrefix(const std::wstring& x, const std::wstring& y, size_t n);  // upper mapping
size_t PrefixLength(const std::wstring& s);
long NumberAt(const std::wstring& s, size_t position);
int NaturalCaseSensitive(const std::wstring& x, const std::wstring& y);
int NaturalCaseBlind(const std::wstring& x, const std::wstring& y);
int NaturalMixed(const std::wstring& x, const std::wstring& y);

// The exchange test of `mode` for x at the lower and y at the higher index.
bool Exchanges(int mode, const std::wstring& x, const std::wstring& y);

// Batcher's merge-exchange sort (Knuth's Algorithm M) over a[0..N-1],
// exchanging a[i] and a[i+d] whenever `exchange(a[i], a[i+d])` says so.
void MergeExchange(std::vector<int>& a, const std::function<bool(int, int)>& exchange);

// --- Filter classes: below 256 the fixed table, from 256 up the
// platform's character type (GetStringTypeW's C1_ALPHA and C1_DIGIT);
// U+FFFF is in neither.
bool IsDigitUnit(wchar_t c);
bool IsAlphaUnit(wchar_t c);
bool Passes(int mode, const std::wstring& name);

}  // namespace model
