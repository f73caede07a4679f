/*
 * Decides whether a string may stand as one plain file name. CheckFileName runs its tests one
 * after another and stops at the first that fails, which gives the status and the reason text; the
 * small helpers only classify characters or compare text. The order counts: the empty test comes
 * first because later tests index the first and last characters, and the more telling reasons come
 * before the general ones.
 */
#include "simulator/FileNames.h"

#include "com/WideText.h"
#include "simulator/Failure.h"

namespace {

const HRESULT kInvalidName = HRESULT_FROM_WIN32(ERROR_INVALID_NAME);

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Characters that no file name can hold on Windows.
bool IsForbidden(wchar_t c) {
  return c < 0x20 || c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'|' ||
         c == L'?' || c == L'*';
}

wchar_t AsciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 0x20) : c; }

// `upper` must already be in upper case, since only `text` is folded. Both have to end together:
// the first 3 characters of "com1" match "COM", while "NU" does not match "NUL".
bool EqualsNoCase(const wchar_t* text, size_t length, const wchar_t* upper) {
  size_t i = 0;
  for (; i < length && upper[i]; ++i) {
    if (AsciiUpper(text[i]) != upper[i]) return false;
  }
  return i == length && !upper[i];
}

// The device names that Windows resolves in any folder, also with an
// extension ("nul.txt") or trailing blanks before it.
bool IsDeviceName(const wchar_t* name) {
  // For "nul .txt" the scan stops at the dot with base 4, then the blank is dropped, so the 3
  // characters "nul" are compared.
  size_t base = 0;
  while (name[base] && name[base] != L'.') ++base;
  while (base && name[base - 1] == L' ') --base;
  static const wchar_t* const kPlain[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$",
                                          L"CLOCK$"};
  for (const wchar_t* device : kPlain) {
    if (EqualsNoCase(name, base, device)) return true;
  }
  // "COM1" goes on to the digit test; "COM10" has a base of 5 and is an ordinary name.
  if (base != 4) return false;
  if (!EqualsNoCase(name, 3, L"COM") && !EqualsNoCase(name, 3, L"LPT")) return false;
  const wchar_t n = name[3];
  return (n >= L'0' && n <= L'9') || n == 0x00B9 || n == 0x00B2 || n == 0x00B3;
}

HRESULT Refuse(ScopedBstr* error, const wchar_t* what, const wchar_t* name, const wchar_t* why) {
  return Fail(error, kInvalidName, {what, L" \"", name, L"\" ", why});
}

}  // namespace

HRESULT CheckFileName(const wchar_t* name, const wchar_t* what, ScopedBstr* error) {
  if (!name || !*name) return Fail(error, kInvalidName, {what, L" is empty"});
  const size_t length = wcslen(name);
  if (length > kMaxFileNameLength) {
    return Fail(error, kInvalidName, {what, L" is longer than 255 characters"});
  }
  if (IsSeparator(name[0])) return Refuse(error, what, name, L"is an absolute path");
  // The colon would be refused further down as a forbidden character anyway; tested here, "C:x"
  // gets the clearer reason.
  if (length >= 2 && IsAsciiLetter(name[0]) && name[1] == L':') {
    return Refuse(error, what, name, L"names a drive");
  }
  if (wcsstr(name, L"..")) return Refuse(error, what, name, L"contains \"..\"");
  for (size_t i = 0; i < length; ++i) {
    if (IsSeparator(name[i])) return Refuse(error, what, name, L"names a folder");
  }
  for (size_t i = 0; i < length; ++i) {
    if (IsForbidden(name[i])) {
      WideText why;
      why.Append(L"holds U+").AppendHex4(name[i]).Append(L", which a file name cannot hold");
      return Refuse(error, what, name, why.Get());
    }
  }
  // Short names ("LONGNA~1", "LONG~E0O") hold a tilde: such a name may reach
  // another file. The simulator's temporary files hold one too, so that they
  // can never be read as a domain.
  if (wcschr(name, L'~')) {
    return Refuse(error, what, name,
                  L"holds \"~\", which the file system may read as another file's short name");
  }
  // Windows drops trailing dots and blanks when it opens a path, so "a." would reach the file "a".
  // The length is at least 1 here.
  if (name[length - 1] == L'.' || name[length - 1] == L' ') {
    return Refuse(error, what, name, L"ends in a dot or a blank, which a file name cannot");
  }
  if (IsDeviceName(name)) return Refuse(error, what, name, L"is a device name");
  return S_OK;
}
