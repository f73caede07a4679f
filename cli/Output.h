#pragma once
// Text out of the program: UTF-8 to a pipe or file, wide text to a console,
// so that non-ASCII names come out right either way. Names go to stdout,
// everything else to stderr.
#include <windows.h>

enum class Stream { Out, Err };

// Writes `text` (up to its first null) as it stands.
void Write(Stream stream, const wchar_t* text);
void Write(Stream stream, const wchar_t* text, size_t length);
// Writes the pieces, then a line feed.
void WriteLine(Stream stream, const wchar_t* a, const wchar_t* b = L"", const wchar_t* c = L"",
               const wchar_t* d = L"");
