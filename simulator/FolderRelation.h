#pragma once
// Whether one folder is another or lies inside it, however the two are
// spelled. Full paths are compared without regard to case; and because one
// folder has many names (another drive letter that leads to the same place,
// a short name, a link), they are compared again as the file system itself
// names them: the final path of the part of each that exists, followed by
// the rest as given.
#include <windows.h>

#include "com/WideText.h"

// Sets `*inside` when `inner` is `outer` or lies below it. Both are full
// paths without a trailing separator, as Folders.h gives them. S_OK, or
// E_OUTOFMEMORY.
HRESULT IsSameOrInside(const wchar_t* inner, const wchar_t* outer, bool* inside);

// Sets `*inside` when the open file `file`, wherever it truly lies (after
// every link), is inside the folder `outer`; also when the file system
// cannot tell where the file lies. S_OK, or E_OUTOFMEMORY.
HRESULT IsOpenFileInside(HANDLE file, const wchar_t* outer, bool* inside);

// The folder where the open file `file` truly lies, as the file system
// names it (no link left in it); S_FALSE when the file system cannot tell.
HRESULT FolderOfOpenFile(HANDLE file, WideText* out);
