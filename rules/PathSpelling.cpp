/*
 * Classifies paths by their characters alone, without asking the file system whether they exist.
 */
#include "rules/PathSpelling.h"

#include <cwchar>

namespace rules {

PlainSpelling WithoutLongPathPrefix(const wchar_t* path, bool device) {
  // Tested before the shorter prefix, which also matches this spelling and would leave
  // "UNC\server\share" as the path.
  if (std::wcsncmp(path, L"\\\\?\\UNC\\", 8) == 0) return {8, true};
  if (std::wcsncmp(path, L"\\\\?\\", 4) == 0) return {4, false};
  if (device && std::wcsncmp(path, L"\\\\.\\", 4) == 0) return {4, false};
  return {0, false};
}

bool IsFullPath(const wchar_t* path) {
  const PlainSpelling spelling = WithoutLongPathPrefix(path, true);
  if (spelling.share) return true;
  const wchar_t* rest = path + spelling.skip;
  if (spelling.skip == 0 && IsSeparator(rest[0])) return IsSeparator(rest[1]);
  return rest[0] && rest[1] == L':' && IsSeparator(rest[2]);
}

bool IsRootFolder(const wchar_t* path, size_t length) {
  if (length <= 2 && (length < 2 || path[1] == L':')) return true;
  if (!IsSeparator(path[0]) || !IsSeparator(path[1])) return false;
  size_t separators = 0;
  // Counted after the leading two: "\\server\share" has 1 and is a root, "\\server\share\x" has 2
  // and is not.
  for (size_t i = 2; i < length; ++i) separators += IsSeparator(path[i]) ? 1 : 0;
  return separators <= 1;
}

}  // namespace rules
