// The rule that the client's hint names for a refused SaveAs file name, at
// the edges of each rule; the end-to-end test checks what the real component
// and simulator refuse.
#include <gtest/gtest.h>

#include <string>

#include "cli/SaveAsNames.h"

namespace {

const wchar_t* const kEmpty = L"Kelvane refuses an empty file name";
const wchar_t* const kQuote = L"Kelvane refuses a file name that holds a double quote";
const wchar_t* const kControl = L"Kelvane refuses a file name that holds a control character";
const wchar_t* const kTooLong = L"Kelvane refuses a file name longer than 478 characters";

TEST(SaveAsNamesTest, KelvanesRules) {
  struct Case {
    std::wstring name;
    const wchar_t* rule;
    wchar_t unit;
  };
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
    wchar_t unit = 0x1234;
    const wchar_t* rule = ComponentRuleBroken(c.name.c_str(), &unit);
    if (c.rule) {
      EXPECT_STREQ(c.rule, rule);
    } else {
      EXPECT_EQ(nullptr, rule);
    }
    EXPECT_EQ(c.unit, unit);
  }
  wchar_t unit = 1;
  EXPECT_STREQ(kEmpty, ComponentRuleBroken(nullptr, &unit));
}

TEST(SaveAsNamesTest, TheSimulatorsRules) {
  const wchar_t* const plain = L"the simulator saves only under a plain file name, with no folder or drive";
  const wchar_t* const dots = L"the simulator refuses a file name that holds \"..\"";
  const wchar_t* const device = L"the simulator refuses a device name such as CON or NUL";
  const wchar_t* const character = L"the simulator refuses a character that a file name cannot hold";
  const wchar_t* const ending = L"the simulator refuses a file name that ends in a dot or a blank";
  const wchar_t* const tilde =
      L"the simulator refuses a file name that holds \"~\", which could be read as another file's short name";
  const wchar_t* const tooLong = L"the simulator refuses a file name longer than 255 characters";
  struct Case {
    std::wstring name;
    const wchar_t* rule;
    wchar_t unit;
  };
  const Case cases[] = {
      {L"backup.cfg", nullptr, 0},
      {std::wstring(255, L'b'), nullptr, 0},
      {std::wstring(256, L'b'), tooLong, 0},
      {L"\\x", plain, 0},
      {L"/x", plain, 0},
      {L"C:x", plain, 0},
      {L"z:", plain, 0},
      {L"a\\b", plain, 0},
      {L"..", dots, 0},
      {L"..\\x", dots, 0},        // ".." is told before the folder
      {L"a..b", dots, 0},
      {L"1:b", character, L':'},  // no drive: a digit before the colon
      {L"a|b", character, L'|'},
      {L"a*", character, L'*'},
      {L"a\x0007", character, 0x0007},
      {L"LONGNA~1", tilde, 0},
      {L"a~b.", tilde, 0},        // the tilde is told before the ending
      {L"x.", ending, 0},
      {L"x ", ending, 0},
      {L".x", nullptr, 0},
      {L"CON", device, 0},
      {L"con.txt", device, 0},
      {L"Nul .log", device, 0},
      {L"CONOUT$", device, 0},
      {L"COM1", device, 0},
      {L"lpt9.x", device, 0},
      {L"COM\x00B9", device, 0},
      {L"COM0", device, 0},
      {L"lpt0", device, 0},
      {L"com0.txt", device, 0},
      {L"LPT0 .log", device, 0},
      {L"COM\x00B2", device, 0},
      {L"com\x00B3.cfg", device, 0},
      {L"LPT\x00B9", device, 0},
      {L"lpt\x00B2.x.y", device, 0},
      {L"LPT\x00B3", device, 0},
      {L"COM\x00B9.log", device, 0},
      {L"COM00", nullptr, 0},
      {L"LPT\x00B9\x00B9", nullptr, 0},
      {L"COM\x2074", nullptr, 0},  // superscript four: not reserved
      {L"LPT\x2070", nullptr, 0},  // superscript zero: not reserved
      {L"COM10", nullptr, 0},
      {L"CONSOLE", nullptr, 0},
      {L"LPTX", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "name of " << c.name.size() << " units, first "
                                    << static_cast<int>(c.name[0]));
    wchar_t unit = 0x1234;
    const wchar_t* rule = SimulatorRuleBroken(c.name.c_str(), &unit);
    if (c.rule) {
      EXPECT_STREQ(c.rule, rule);
    } else {
      EXPECT_EQ(nullptr, rule);
    }
    EXPECT_EQ(c.unit, unit);
  }
}

}  // namespace
