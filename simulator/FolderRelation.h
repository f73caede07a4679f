#pragma once
// Whether one folder is another or lies inside it, however the two are
// spelled. Full paths are compared without regard to case; and because one
// folder has many names (another drive letter that maps to the same place,
// a short name, a link), the folders that exist are also compared by the
// identity that the file system gives each one.
#include <windows.h>

// Sets `*inside` when `inner` is `outer` or lies below it. Both are full
// paths without a trailing separator, as Folders.h gives them. S_OK, or
// E_OUTOFMEMORY.
HRESULT IsSameOrInside(const wchar_t* inner, const wchar_t* outer, bool* inside);
