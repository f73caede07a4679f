#include "cli/SaveAsNames.h"

#include <cwchar>

#include "rules/FileNameRule.h"
#include "rules/SaveAsNameRule.h"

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

const wchar_t* SimulatorRuleBroken(const wchar_t* name, wchar_t* unit) {
  using rules::FileNameFlaw;
  static constexpr wchar_t kPlainName[] =
      L"the simulator saves only under a plain file name, with no folder or drive";
  const rules::FileNameVerdict verdict = rules::CheckPlainFileName(name);
  *unit = verdict.unit;
  switch (verdict.flaw) {
    case FileNameFlaw::kNone: return nullptr;
    case FileNameFlaw::kEmpty: return L"the simulator refuses an empty file name";
    case FileNameFlaw::kTooLong: return L"the simulator refuses a file name longer than 255 characters";
    case FileNameFlaw::kAbsolutePath:
    case FileNameFlaw::kDrive:
    case FileNameFlaw::kFolder: return kPlainName;
    case FileNameFlaw::kDotDot: return L"the simulator refuses a file name that holds \"..\"";
    case FileNameFlaw::kForbiddenCharacter: return L"the simulator refuses a character that a file name cannot hold";
    case FileNameFlaw::kTilde:
      return L"the simulator refuses a file name that holds \"~\", which could be read as another file's short name";
    case FileNameFlaw::kTrailingDotOrBlank: return L"the simulator refuses a file name that ends in a dot or a blank";
    case FileNameFlaw::kDeviceName: return L"the simulator refuses a device name such as CON or NUL";
  }
  return nullptr;
}
