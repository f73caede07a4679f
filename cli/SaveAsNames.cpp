/*
 * Checks a file name against two separate sets of rules and returns the sentence for the first one
 * it breaks, or null. The sentences are string literals, so the caller has nothing to free. In
 * both functions the order of the checks decides which reason is reported for a name that breaks
 * several.
 */
#include "cli/SaveAsNames.h"

#include <cwchar>
#include <iterator>

namespace {

constexpr size_t kLongestForKelvane = 478;  // what fits the command's argument text
constexpr size_t kLongestForSimulator = 255;
constexpr wchar_t kPlainName[] = L"the simulator saves only under a plain file name, with no folder or drive";

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

wchar_t AsciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 0x20) : c; }

// The part before the first dot, without trailing blanks, is one of the
// names that Windows resolves to a device in every folder.
bool IsDeviceName(const wchar_t* name) {
  // Finds the length of the base name: "con .txt" gives 3, with the dot and the blank before it
  // cut off.
  size_t base = 0;
  while (name[base] && name[base] != L'.') ++base;
  while (base && name[base - 1] == L' ') --base;
  // The zero fill terminates the copy and lets upper[3] be read even for a shorter name.
  wchar_t upper[8] = {};
  // The longest device name has seven characters, so a base of eight or more cannot match and
  // would leave no room for the terminator.
  if (base >= std::size(upper)) return false;
  for (size_t i = 0; i < base; ++i) upper[i] = AsciiUpper(name[i]);
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$",
                                            L"CLOCK$"};
  for (const wchar_t* device : kDevices) {
    if (wcscmp(upper, device) == 0) return true;
  }
  // COM and LPT count with one digit or a superscript 1, 2 or 3 after them: "com1.txt" is a
  // device, "COM10" is not, as its base has five characters.
  const wchar_t n = upper[3];
  return base == 4 && (wcsncmp(upper, L"COM", 3) == 0 || wcsncmp(upper, L"LPT", 3) == 0) &&
         ((n >= L'0' && n <= L'9') || n == 0x00B9 || n == 0x00B2 || n == 0x00B3);
}

}  // namespace

// The unit stays 0 except for a control character, which cannot be shown well in a message. Length
// comes last, so an overlong name with a quote is reported for the quote.
const wchar_t* ComponentRuleBroken(const wchar_t* name, wchar_t* unit) {
  *unit = 0;
  if (!name || !*name) return L"Kelvane refuses an empty file name";
  const size_t length = wcslen(name);
  for (size_t i = 0; i < length; ++i) {
    if (name[i] == L'"') return L"Kelvane refuses a file name that holds a double quote";
    if (name[i] < 0x20 || name[i] == 0x7F) {
      *unit = name[i];
      return L"Kelvane refuses a file name that holds a control character";
    }
  }
  if (length > kLongestForKelvane) return L"Kelvane refuses a file name longer than 478 characters";
  return nullptr;
}

const wchar_t* SimulatorRuleBroken(const wchar_t* name, wchar_t* unit) {
  *unit = 0;
  if (!name || !*name) return L"the simulator refuses an empty file name";
  const size_t length = wcslen(name);
  if (length > kLongestForSimulator) {
    return L"the simulator refuses a file name longer than 255 characters";
  }
  // Catches "c:backup" as well as "c:\backup"; a colon elsewhere is left to the character check
  // below.
  const bool drive = length >= 2 && name[1] == L':' &&
                     ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'a' && name[0] <= L'z'));
  if (IsSeparator(name[0]) || drive) return kPlainName;
  // Any two dots in a row are refused, "a..b" too. Coming before the search for separators, this
  // gives "..\x" the reason about the dots.
  if (wcsstr(name, L"..")) return L"the simulator refuses a file name that holds \"..\"";
  for (size_t i = 0; i < length; ++i) {
    if (IsSeparator(name[i])) return kPlainName;
  }
  for (size_t i = 0; i < length; ++i) {
    // The loop stops before the terminator, which wcschr would otherwise find in the list.
    if (wcschr(L"<>:\"|?*", name[i]) || name[i] < 0x20) {
      *unit = name[i];
      return L"the simulator refuses a character that a file name cannot hold";
    }
  }
  if (wcschr(name, L'~')) {
    return L"the simulator refuses a file name that holds \"~\", which could be read as another file's short name";
  }
  // The empty name was refused above, so length - 1 is a valid index.
  if (name[length - 1] == L'.' || name[length - 1] == L' ') {
    return L"the simulator refuses a file name that ends in a dot or a blank";
  }
  if (IsDeviceName(name)) return L"the simulator refuses a device name such as CON or NUL";
  return nullptr;
}
