#pragma once
// The error text of a failed call, also as the calling thread's COM error
// object, for the caller's caller: a client of a component that called the
// simulator (Kelvane's Init keeps no controller text in its error trace)
// reads it with GetErrorInfo right after the call failed. COM carries the
// object back across apartments and processes where its channel does;
// Wine 8's does not.
#include <windows.h>

// Makes `text` (null: none, which clears what an earlier failure left) the
// calling thread's error object. Running out of memory leaves none.
void PublishErrorText(const wchar_t* text);
