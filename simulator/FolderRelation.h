#pragma once
// Whether one folder is another or lies inside it, however the two are
// spelled. Full paths are compared without regard to case; and because one
// folder has many names (another drive letter that leads to the same place,
// a short name, a link), they are compared again as the file system itself
// names them: the final path of the part of each that exists, followed by
// the rest as given.
#include <windows.h>

// Sets `*inside` when `inner` is `outer` or lies below it. Both are full
// paths without a trailing separator, as Folders.h gives them. S_OK, or
// E_OUTOFMEMORY.
HRESULT IsSameOrInside(const wchar_t* inner, const wchar_t* outer, bool* inside);
