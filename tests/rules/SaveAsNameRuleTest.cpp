// Kelvane's SaveAs name rule: which rule each name breaks first, over the
// whole length given (a null inside it included).
#include <gtest/gtest.h>

#include "rules/SaveAsNameRule.h"
#include "tests/rules/RuleRows.h"

namespace {

using rules::SaveAsNameFlaw;

TEST(SaveAsNameRuleTest, NamesTheFirstRuleBroken) {
  const RuleRow<SaveAsNameFlaw> rows[] = {
      // The controller's own rules are not Kelvane's: paths, "~", dots pass.
      {SaveAsNameFlaw::kNone, {L"backup.cfg", L"C:\\any\\path ~ .", L"\x7E\x80\xFFFF", std::wstring(478, L'a')}},
      {SaveAsNameFlaw::kEmpty, {L""}},
      {SaveAsNameFlaw::kTooLong, {std::wstring(479, L'a'), std::wstring(4096, L'a')}},
      // The characters are looked at before the length, and in order.
      {SaveAsNameFlaw::kQuote, {L"say\"hi", L"\"", L"\"\t", std::wstring(479, L'a') + L"\""}},
      {SaveAsNameFlaw::kControlCharacter, {L"tab\tname", L"bell\x01", L"del\x7F" L"ete", L"\x1F", L"\t\"",
                                           std::wstring(L"cut\0short", 9)}},
  };
  for (size_t row = 0; row < std::size(rows); ++row) {
    for (const std::wstring& name : rows[row].names) {
      SCOPED_TRACE(RowName(row, name));
      EXPECT_EQ(static_cast<int>(rows[row].flaw), static_cast<int>(rules::CheckSaveAsName(name.data(), name.size()).flaw));
    }
  }
  EXPECT_EQ(static_cast<int>(SaveAsNameFlaw::kEmpty), static_cast<int>(rules::CheckSaveAsName(nullptr, 3).flaw));
}

// The control character is named; no other rule names one.
TEST(SaveAsNameRuleTest, NamesTheControlCharacter) {
  const std::pair<std::wstring, wchar_t> units[] = {
      {L"tab\tname", L'\t'}, {L"del\x7F", 0x7F}, {std::wstring(L"a\0b", 3), 0}, {L"\x1F\x01", 0x1F},
      {L"say\"\t", 0},       {L"fine", 0},      {std::wstring(479, L'a'), 0},
  };
  for (const auto& unit : units) {
    SCOPED_TRACE(testing::Message() << "name " << unit.first.size() << " long");
    EXPECT_EQ(unit.second, rules::CheckSaveAsName(unit.first.data(), unit.first.size()).unit);
  }
}

}  // namespace
