#include "cli/SaveAsNames.h"

#include <cwchar>

#include "rules/SaveAsNameRule.h"

static_assert(rules::kLongestSaveAsName == 478, "the texts below, and the help of save, name the limit");

const wchar_t* ComponentRuleBroken(const wchar_t* name, wchar_t* unit) {
  using rules::SaveAsNameFlaw;
  const rules::SaveAsNameVerdict verdict = rules::CheckSaveAsName(name, name ? wcslen(name) : 0);
  *unit = verdict.unit;
  switch (verdict.flaw) {
    case SaveAsNameFlaw::kNone: return nullptr;
    case SaveAsNameFlaw::kEmpty: return L"Kelvane refuses an empty file name";
    case SaveAsNameFlaw::kQuote: return L"Kelvane refuses a file name that holds a double quote";
    case SaveAsNameFlaw::kControlCharacter: return L"Kelvane refuses a file name that holds a control character";
    case SaveAsNameFlaw::kTooLong: return L"Kelvane refuses a file name longer than 478 characters";
  }
  return nullptr;
}
