#pragma once
// The enumerator's sort and filter modes, by number or by a readable name.
#include <windows.h>

// The mode that `text` names, or 0 when it names none. Sort: 1-8 or
// ascending (1), ascending-nocase (2), descending (4), descending-nocase (5),
// natural (6), natural-nocase (7), natural-mixed (8). Filter: 1-3 or
// letters (1), digits (2), alnum (3).
int SortModeOf(const wchar_t* text);
int FilterModeOf(const wchar_t* text);
