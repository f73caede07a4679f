// The rule that the client's hint names for a SaveAs file name that Kelvane
// refuses, at the edges of each rule; the end-to-end test checks what the
// real component refuses.
#include <gtest/gtest.h>

#include <string>

#include "cli/SaveAsNames.h"

namespace {

// EXPECT_STREQ compares these texts by content, so they must match the wording that
// ComponentRuleBroken returns letter for letter; rewording a hint means changing it here too.
const wchar_t* const kEmpty = L"Kelvane refuses an empty file name";
const wchar_t* const kQuote = L"Kelvane refuses a file name that holds a double quote";
const wchar_t* const kControl = L"Kelvane refuses a file name that holds a control character";
// The limit is inclusive: the cases below accept a name of 478 units and refuse one of 479.
const wchar_t* const kTooLong = L"Kelvane refuses a file name longer than 478 characters";

TEST(SaveAsNamesTest, KelvanesRules) {
  struct Case {
    std::wstring name;
    const wchar_t* rule;
    // The character the rule reports, or 0 if it reports none. Only the control-character rule
    // sets it here; a refused quote still gives 0.
    wchar_t unit;
  };
  // The literal for U+007F is split in two because a hex escape takes in every hex digit that
  // follows, so an unsplit "\x007Fb" would be read as one other value.
  const Case cases[] = {
      {L"", kEmpty, 0},
      {L"plain.cfg", nullptr, 0},
      {L"a\"b", kQuote, 0},
      {L"a\x0001", kControl, 0x0001},
      {L"\x001F", kControl, 0x001F},
      {L"a\x007F" L"b", kControl, 0x007F},
      {L" ", nullptr, 0},          // U+0020 is no control character
      {L"\x0080", nullptr, 0},     // nor is U+0080, for Kelvane
      {L"\"\x0001", kQuote, 0},    // the first offending character decides
      {std::wstring(478, L'a'), nullptr, 0},
      {std::wstring(479, L'a'), kTooLong, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "name of " << c.name.size() << " units");
    // Neither a valid answer nor 0, so the check on unit below fails if the function leaves its
    // output unwritten, also for an accepted name.
    wchar_t unit = 0x1234;
    const wchar_t* rule = ComponentRuleBroken(c.name.c_str(), &unit);
    if (c.rule) {
      EXPECT_STREQ(c.rule, rule);
    } else {
      EXPECT_EQ(nullptr, rule);
    }
    EXPECT_EQ(c.unit, unit);
  }
  // A null name must count as an empty one and not be read through.
  wchar_t unit = 1;
  EXPECT_STREQ(kEmpty, ComponentRuleBroken(nullptr, &unit));
}

}  // namespace
