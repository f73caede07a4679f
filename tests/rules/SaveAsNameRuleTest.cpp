// Kelvane's SaveAs name rule: which rule each name breaks first, over the
// whole length given (a null inside it included).
#include <gtest/gtest.h>

#include <string>

#include "rules/SaveAsNameRule.h"

namespace {

using rules::SaveAsNameFlaw;

struct NameCase {
  std::wstring name;
  SaveAsNameFlaw flaw;
  wchar_t unit;
};

TEST(SaveAsNameRuleTest, NamesTheFirstRuleBroken) {
  const NameCase cases[] = {
      {L"backup.cfg", SaveAsNameFlaw::kNone, 0},
      {L"C:\\any\\path ~ .", SaveAsNameFlaw::kNone, 0},  // the controller's rules are not Kelvane's
      {L"\x7E\x80\xFFFF", SaveAsNameFlaw::kNone, 0},
      {std::wstring(478, L'a'), SaveAsNameFlaw::kNone, 0},
      {L"", SaveAsNameFlaw::kEmpty, 0},
      {std::wstring(479, L'a'), SaveAsNameFlaw::kTooLong, 0},
      {L"say\"hi", SaveAsNameFlaw::kQuote, 0},
      {L"tab\tname", SaveAsNameFlaw::kControlCharacter, L'\t'},
      {L"bell\x01", SaveAsNameFlaw::kControlCharacter, 0x01},
      {L"del\x7F" L"ete", SaveAsNameFlaw::kControlCharacter, 0x7F},
      {L"\x1F", SaveAsNameFlaw::kControlCharacter, 0x1F},
      {std::wstring(L"cut\0short", 9), SaveAsNameFlaw::kControlCharacter, 0},
      // The characters are looked at before the length.
      {std::wstring(479, L'a') + L"\"", SaveAsNameFlaw::kQuote, 0},
      {L"\t\"", SaveAsNameFlaw::kControlCharacter, L'\t'},
      {L"\"\t", SaveAsNameFlaw::kQuote, 0},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "name of " << c.name.size() << " characters");
    const rules::SaveAsNameVerdict verdict = rules::CheckSaveAsName(c.name.data(), c.name.size());
    EXPECT_EQ(static_cast<int>(c.flaw), static_cast<int>(verdict.flaw));
    EXPECT_EQ(c.unit, verdict.unit);
  }
  EXPECT_EQ(static_cast<int>(SaveAsNameFlaw::kEmpty), static_cast<int>(rules::CheckSaveAsName(nullptr, 3).flaw));
}

}  // namespace
