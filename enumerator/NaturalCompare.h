#pragma once
// The comparisons the sort orders are built from. Each compares names as
// 16-bit code units up to their first null and gives a negative, zero or
// positive result. None of them allocates, and none depends on the run
// time's locale: the case mappings touch ASCII letters only.

// Code units pairwise as unsigned values; a proper beginning is the smaller.
int OrdinalCompare(const wchar_t* x, const wchar_t* y);
// Ordinal after mapping 'A'..'Z' to lower case.
int CaseBlindCompare(const wchar_t* x, const wchar_t* y);

// Natural orders: names with the same prefix before a number compare by the
// number's value, read from the run of '0'..'9' there (a value beyond
// 2147483647 reads as 2147483647). Equal numbers give the negative result,
// and nothing after the number is compared. The case-blind prefix compare
// maps 'a'..'z' to upper case, so it places '[' .. '`' above letters where
// CaseBlindCompare places them below.
int NaturalCompare(const wchar_t* x, const wchar_t* y);           // with case
int NaturalCaseBlindCompare(const wchar_t* x, const wchar_t* y);  // without
// With case when both names begin with the same letter ignoring case,
// without case otherwise.
int NaturalMixedCompare(const wchar_t* x, const wchar_t* y);
