#pragma once
// The plain-language hint that follows the diagnostics of the mistakes people
// make first: "kelvane: hint: ..." on stderr, one line, never more than one
// for one failure. Each function prints nothing when it has nothing sure to say.
#include <windows.h>

// Creating Kelvane by its ProgID failed with `hr`; `outOfProcess` when the
// creation asked for the surrogate (CreationHints.cpp).
void HintCreationFailure(HRESULT hr, bool outOfProcess);
// Init(`url`) failed with `hr`.
void HintInitFailure(HRESULT hr, const wchar_t* url);
// SaveAs(`file`) failed with `hr`: Kelvane's own rule for the name, when it
// is the one broken.
void HintSaveAsFailure(HRESULT hr, const wchar_t* file);
