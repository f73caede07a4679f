#pragma once
// A failure of the simulated controller: its HRESULT and its error text. The
// text ends in "; " like every part of a client's error trace, so it reads
// well when a client puts its own location entry right after it.
#include <windows.h>

#include <initializer_list>

#include "com/LastError.h"
#include "com/ScopedBstr.h"

// Stores the concatenated `parts` and "; " in `*error` (null when memory runs
// out) and returns hr.
HRESULT Fail(ScopedBstr* error, HRESULT hr, std::initializer_list<const wchar_t*> parts);
