#pragma once
// The symbolic name of an HRESULT, for diagnostics: "E_INVALIDARG",
// "HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)"; a Win32 code without a name
// in the table reads "HRESULT_FROM_WIN32(5023)", anything else "(no name)".
#include <windows.h>

#include "com/WideText.h"

// Makes `out` "0x80070057 E_INVALIDARG" (failed only when memory ran out).
void DescribeHresult(HRESULT hr, WideText* out);

// Whether `hr` is the run time's word that the process serving a call ended
// before or during it (it was killed, or it failed), so the call never got
// an answer.
bool MeansServerGone(HRESULT hr);
