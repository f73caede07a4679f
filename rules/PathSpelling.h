#pragma once
// How a Windows path is spelled: its separators, the long-path prefixes
// that name the same place, and the folders that are roots.
#include <cstddef>

namespace rules {

// Either of Windows' path separators.
inline bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The length of the first `length` characters of `path` without the
// separators at their end; a path of separators alone keeps its first.
inline size_t WithoutTrailingSeparators(const wchar_t* path, size_t length) {
  while (length > 1 && IsSeparator(path[length - 1])) --length;
  return length;
}

// How to read `path` without its long-path prefix: skip `skip` characters,
// and put "\\" in front when `share` (the "\\?\UNC\" of a share, which
// stands for the "\\" of "\\server\share").
struct PlainSpelling {
  size_t skip;
  bool share;
};
// "\\?\UNC\server\share" reads as "\\server\share" and "\\?\C:\x" as "C:\x";
// with `device`, also "\\.\C:\x" as "C:\x". Anything else is kept whole.
// Backslashes only: the prefixes have no other spelling.
PlainSpelling WithoutLongPathPrefix(const wchar_t* path, bool device);

// Whether `path` names one place whatever the current folder and drive, as
// it reads once its long-path prefix is gone (WithoutLongPathPrefix, with
// `device`): a drive and its separator ("C:\\x"), or two separators (a
// share). "x", "C:x", "\\x" and "\\?\\x" depend on where they are read.
// Backslashes only, as for the prefixes.
bool IsFullPath(const wchar_t* path);

// A drive ("C:", ""), a share ("\\server\share") or a server ("\\server"):
// a full path without its trailing separators that has no folder of its own
// above which another could stand.
bool IsRootFolder(const wchar_t* path, size_t length);

}  // namespace rules
