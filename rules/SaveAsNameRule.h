#pragma once
// The file name that Kelvane's SaveAs puts, unescaped, into the controller's
// command "-File "NAME" -Mode Normal": nothing in it may change what the
// command says, and it must fit the command's argument text whole.
#include <cstddef>

namespace rules {

// What fits the argument text of 500 characters with its null.
constexpr size_t kLongestSaveAsName = 478;

enum class SaveAsNameFlaw {
  kNone,
  kEmpty,
  kQuote,             // a double quote would end the name early
  kControlCharacter,  // below U+0020 (a null included), or U+007F
  kTooLong,           // more than kLongestSaveAsName characters
};

struct SaveAsNameVerdict {
  SaveAsNameFlaw flaw;
  wchar_t unit;  // the offending character of kControlCharacter, else 0
};

// The first rule that the `length` characters of `name` break, looked at
// character by character before the length.
SaveAsNameVerdict CheckSaveAsName(const wchar_t* name, size_t length);

}  // namespace rules
