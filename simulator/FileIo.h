#pragma once
// Whole-file reads and atomic replacement. A file that is written is first
// written in full to a temporary file in the same folder and then renamed
// over its target, so a reader sees the old contents or the new ones, never
// a part. A temporary file's name holds a "~", which no domain name may
// hold, so a temporary file is never served as a domain; its writer keeps it
// open until it is renamed, so that only the temporary files of writers that
// died can be removed.
#include <windows.h>

#include "com/Bytes.h"
#include "com/ScopedHandle.h"

// The whole file; HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE) beyond `limit`
// bytes. A file that another process holds for a moment is waited for.
HRESULT ReadWholeFile(const wchar_t* path, size_t limit, Bytes* out);

// The two halves of ReadWholeFile: the file opened for reading (a writer may
// rename over it, a reset delete it, meanwhile), then all of its bytes.
HRESULT OpenForReading(const wchar_t* path, ScopedHandle* file);
HRESULT ReadOpenFile(HANDLE file, size_t limit, Bytes* out);

// Writes `contents` to `path` inside `folder` through a temporary file there.
// The rename is tried again while another process has the target open.
// The folder is taken where the temporary file truly lies, which must not be
// inside `neverWritten` (whatever links lead there since the folder was
// checked): HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME) then, and nothing written.
HRESULT ReplaceFileAtomically(const wchar_t* folder, const wchar_t* path, const Bytes& contents,
                              const wchar_t* neverWritten);

// Deletes `path`; S_OK as well when it, or its folder, is already gone. The
// file opened for it must not lie inside `neverWritten` (ERROR_BAD_PATHNAME).
HRESULT DeleteFileIfPresent(const wchar_t* path, const wchar_t* neverWritten);

// Removes the temporary files that writers which died left in `folder`; the
// files of writers still at work stay.
void RemoveStaleTemporaryFiles(const wchar_t* folder);
