#pragma once
// Text out of the program: UTF-8 to a pipe or file, wide text to a console,
// so that non-ASCII names come out right either way. Names go to stdout,
// everything else to stderr.
//
// Stdout is buffered, so that a long list costs a few large writes rather
// than two per name; FlushOut writes what is left, and the first failed write
// is kept, so that a full disk, a closed stdout or a broken pipe is reported
// as a failure instead of being lost. Stderr is written at once, unbuffered,
// after what stdout holds, so that the two keep their order in one file.
#include <windows.h>

enum class Stream { Out, Err };

// Writes `text` (up to its first null) as it stands.
void Write(Stream stream, const wchar_t* text);
void Write(Stream stream, const wchar_t* text, size_t length);
// Writes the pieces, then a line feed.
void WriteLine(Stream stream, const wchar_t* a, const wchar_t* b = L"", const wchar_t* c = L"",
               const wchar_t* d = L"");

// S_OK while every write to stdout so far has gone through, else the failure
// of the first one that did not; once stdout failed, later text is dropped.
HRESULT OutResult();
// Writes what stdout still holds and returns OutResult().
HRESULT FlushOut();

// Forgets both standard handles, stdout's failure and what it still holds,
// for a program that changes its standard handles while it runs.
void ReopenStandardHandles();
