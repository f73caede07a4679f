/*
 * Judges a name by a chain of early returns, so a name with several flaws reports just the first.
 * The device test comes last and compares through EqualsNoCase, which folds ASCII letters alone
 * and so does not depend on a locale. The name is judged as text, without asking the file system.
 */
#include "rules/FileNameRule.h"

#include <cwchar>

#include "rules/PathSpelling.h"

namespace rules {

namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool IsForbidden(wchar_t c) {
  return c < 0x20 || c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'|' || c == L'?' ||
         c == L'*';
}

wchar_t AsciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 0x20) : c; }

bool EqualsNoCase(const wchar_t* text, size_t length, const wchar_t* upper) {
  size_t i = 0;
  for (; i < length && upper[i]; ++i) {
    if (AsciiUpper(text[i]) != upper[i]) return false;
  }
  // Both must end together: "CO" leaves the N of "CON" over, and "CONX" stops at 3 of its 4
  // characters.
  return i == length && !upper[i];
}

}  // namespace

bool IsDeviceName(const wchar_t* name) {
  // For "nul .txt" the dot gives 4, and dropping the blank leaves 3, which matches NUL.
  size_t base = 0;
  while (name[base] && name[base] != L'.') ++base;
  while (base && name[base - 1] == L' ') --base;
  static const wchar_t* const kPlain[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$",
                                          L"CLOCK$"};
  for (const wchar_t* device : kPlain) {
    if (EqualsNoCase(name, base, device)) return true;
  }
  if (base != 4) return false;
  if (!EqualsNoCase(name, 3, L"COM") && !EqualsNoCase(name, 3, L"LPT")) return false;
  const wchar_t n = name[3];
  // The superscript digits 1, 2 and 3 count as well as the plain ones.
  return (n >= L'0' && n <= L'9') || n == 0x00B9 || n == 0x00B2 || n == 0x00B3;
}

FileNameVerdict CheckPlainFileName(const wchar_t* name) {
  if (!name || !*name) return {FileNameFlaw::kEmpty, 0};
  const size_t length = std::wcslen(name);
  if (length > kLongestFileName) return {FileNameFlaw::kTooLong, 0};
  if (IsSeparator(name[0])) return {FileNameFlaw::kAbsolutePath, 0};
  // Must precede the forbidden characters, which include the colon: "C:x" answers kDrive, "ab:x"
  // kForbiddenCharacter.
  if (length >= 2 && IsAsciiLetter(name[0]) && name[1] == L':') return {FileNameFlaw::kDrive, 0};
  if (std::wcsstr(name, L"..")) return {FileNameFlaw::kDotDot, 0};
  for (size_t i = 0; i < length; ++i) {
    if (IsSeparator(name[i])) return {FileNameFlaw::kFolder, 0};
  }
  for (size_t i = 0; i < length; ++i) {
    if (IsForbidden(name[i])) return {FileNameFlaw::kForbiddenCharacter, name[i]};
  }
  if (std::wcschr(name, L'~')) return {FileNameFlaw::kTilde, 0};
  if (name[length - 1] == L'.' || name[length - 1] == L' ') return {FileNameFlaw::kTrailingDotOrBlank, 0};
  if (IsDeviceName(name)) return {FileNameFlaw::kDeviceName, 0};
  return {FileNameFlaw::kNone, 0};
}

}  // namespace rules
