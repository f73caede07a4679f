#pragma once
// The plain-language hint that follows the diagnostics of the mistakes people
// make first: "kelvane: hint: ..." on stderr, one line, never more than one
// for one failure. Each function prints nothing when it has nothing sure to say.
#include <windows.h>

// Creating Kelvane by its ProgID failed with `hr`.
void HintCreationFailure(HRESULT hr);
// Init(`url`) failed with `hr`.
void HintInitFailure(HRESULT hr, const wchar_t* url);
// SaveAs(`file`) failed with `hr`, and the failure came with no text of the
// controller's (a text of its own says already what is wrong).
void HintSaveAsFailure(HRESULT hr, const wchar_t* file);
