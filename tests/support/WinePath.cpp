/*
 * Rewrites host paths for programs under Wine, converting UTF-8 to UTF-16 before turning the
 * separators: "/tmp/a" becomes "Z:\tmp\a".
 */
#include "tests/support/WinePath.h"

#include <windows.h>

#include <algorithm>

std::wstring WindowsSeparators(std::wstring path) {
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

std::wstring DriveZPath(const std::string& hostPath) {
  const int size = static_cast<int>(hostPath.size());
  // This call only measures. An empty path gives 0 and ends as plain "Z:".
  const int n = MultiByteToWideChar(CP_UTF8, 0, hostPath.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, hostPath.data(), size, &wide[0], n);
  return WindowsSeparators(L"Z:" + wide);
}
