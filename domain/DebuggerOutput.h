#pragma once
// The debugger output through which SaveAs reports its failures instead of
// the error trace.

// Writes the five pieces "ReleaseErrorTrace: \nFile: ", the implementation
// file's path text in full, "\nError: ", `message` and "\n", each with its
// own OutputDebugStringW call.
void WriteDebuggerError(const wchar_t* message);
