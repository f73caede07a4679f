#pragma once
// Whole-file reads and atomic replacement: a file that is written is first
// written in full to a temporary file in the same folder and then renamed
// over its target, so a failure never leaves a half-written file.
#include <windows.h>

#include "simulator/Bytes.h"

// The whole file; HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE) beyond `limit` bytes.
HRESULT ReadWholeFile(const wchar_t* path, size_t limit, Bytes* out);

// Writes `contents` to `path` inside `folder` through a temporary file there.
HRESULT ReplaceFileAtomically(const wchar_t* folder, const wchar_t* path, const Bytes& contents);
