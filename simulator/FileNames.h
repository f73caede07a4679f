#pragma once
// Every name that the simulator turns into a file or folder (a controller, a
// domain, a SaveAs target) must be one plain file name: no path, no drive, no
// "..", no device, no "~" (short names), nothing that the file system would
// read as another name (rules/FileNameRule.h); this says which, in the
// simulator's words.
#include <windows.h>

#include "com/ScopedBstr.h"

// S_OK, or HRESULT_FROM_WIN32(ERROR_INVALID_NAME) with the reason in `*error`;
// `what` names the name in that text ("SaveAs file name").
HRESULT CheckFileName(const wchar_t* name, const wchar_t* what, ScopedBstr* error);
