#pragma once
// The symbolic name of an HRESULT, for diagnostics: "E_INVALIDARG",
// "HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)"; a Win32 code without a name
// in the table reads "HRESULT_FROM_WIN32(5023)", anything else "(no name)".
#include <windows.h>

// Writes "0x80070057 E_INVALIDARG" into `buffer` (at least 96 characters).
void DescribeHresult(HRESULT hr, wchar_t* buffer, size_t size);

// Whether `hr` is the run time's word that the process serving a call ended
// before or during it (it was killed, or it failed), so the call never got
// an answer.
bool MeansServerGone(HRESULT hr);
