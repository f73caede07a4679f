#pragma once
// The comparisons the sort orders are built from. Each compares names as
// 16-bit code units up to their first null and gives a negative, zero or
// positive result. None of them allocates, and none depends on the run
// time's locale: the case mappings touch ASCII letters only.

namespace names {

// Code units pairwise as unsigned values; a proper beginning is the smaller.
int OrdinalCompare(const wchar_t* x, const wchar_t* y);
// The same over at most the first `count` code units (0: equal).
int OrdinalPrefixCompare(const wchar_t* x, const wchar_t* y, unsigned count);
// Ordinal after mapping 'A'..'Z' to lower case.
int CaseBlindCompare(const wchar_t* x, const wchar_t* y);
// Ordinal over at most `count` code units after mapping 'a'..'z' to upper
// case. The two case-blind comparisons thus disagree on where '[' .. '`'
// stand against letters: below them under the lower mapping, above them
// under the upper one.
int CaseBlindPrefixCompare(const wchar_t* x, const wchar_t* y, unsigned count);

// Code units before the first digit, or the whole length without one.
unsigned PrefixLength(const wchar_t* name);
// The decimal number that starts at `text`, as a base-10 reading of the run
// of '0'..'9' there; a value beyond 2147483647 reads as 2147483647, and a
// run that starts with any other digit reads as 0.
long NumberAt(const wchar_t* text);

// Natural orders: names with the same prefix before a number compare by the
// number's value. Equal numbers give the negative result, and nothing after
// the number is compared.
int NaturalCompare(const wchar_t* x, const wchar_t* y);           // with case
int NaturalCaseBlindCompare(const wchar_t* x, const wchar_t* y);  // without
// With case when both names begin with the same letter ignoring case,
// without case otherwise.
int NaturalMixedCompare(const wchar_t* x, const wchar_t* y);

}  // namespace names
