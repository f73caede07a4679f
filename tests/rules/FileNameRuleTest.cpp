// The plain-file-name rule: which rule each name breaks first, and the
// character it names.
#include <gtest/gtest.h>

#include <string>

#include "rules/FileNameRule.h"

namespace {

using rules::FileNameFlaw;

struct NameCase {
  std::wstring name;
  FileNameFlaw flaw;
  wchar_t unit;
};

TEST(FileNameRuleTest, NamesTheFirstRuleBroken) {
  const NameCase cases[] = {
      {L"Axes", FileNameFlaw::kNone, 0},
      {L"backup.cfg", FileNameFlaw::kNone, 0},
      {L"a.b.c", FileNameFlaw::kNone, 0},
      {L" lead", FileNameFlaw::kNone, 0},
      {L"Größe", FileNameFlaw::kNone, 0},
      {L"CONSOLE", FileNameFlaw::kNone, 0},
      {L"COM10", FileNameFlaw::kNone, 0},
      {L"LPT", FileNameFlaw::kNone, 0},
      {L"nul-x", FileNameFlaw::kNone, 0},
      {std::wstring(255, L'n'), FileNameFlaw::kNone, 0},
      {L"", FileNameFlaw::kEmpty, 0},
      {std::wstring(256, L'n'), FileNameFlaw::kTooLong, 0},
      {std::wstring(256, L'n') + L"\\x", FileNameFlaw::kTooLong, 0},
      {L"\\evil", FileNameFlaw::kAbsolutePath, 0},
      {L"/evil", FileNameFlaw::kAbsolutePath, 0},
      {L"\\\\server\\share", FileNameFlaw::kAbsolutePath, 0},
      {L"C:evil", FileNameFlaw::kDrive, 0},
      {L"z:\\evil", FileNameFlaw::kDrive, 0},
      {L"1:b", FileNameFlaw::kForbiddenCharacter, L':'},
      {L"a:b", FileNameFlaw::kDrive, 0},
      {L"..", FileNameFlaw::kDotDot, 0},
      {L"a..b", FileNameFlaw::kDotDot, 0},
      {L"..\\evil", FileNameFlaw::kDotDot, 0},
      {L"sub\\evil", FileNameFlaw::kFolder, 0},
      {L"sub/evil", FileNameFlaw::kFolder, 0},
      {L"a?b", FileNameFlaw::kForbiddenCharacter, L'?'},
      {L"a<b", FileNameFlaw::kForbiddenCharacter, L'<'},
      {L"a>b", FileNameFlaw::kForbiddenCharacter, L'>'},
      {L"a\"b", FileNameFlaw::kForbiddenCharacter, L'"'},
      {L"a|b", FileNameFlaw::kForbiddenCharacter, L'|'},
      {L"a*b", FileNameFlaw::kForbiddenCharacter, L'*'},
      {L"tab\tname", FileNameFlaw::kForbiddenCharacter, L'\t'},
      {L"a\x1F~", FileNameFlaw::kForbiddenCharacter, 0x1F},
      {L"LONGNA~1", FileNameFlaw::kTilde, 0},
      {L"~", FileNameFlaw::kTilde, 0},
      {L"x.", FileNameFlaw::kTrailingDotOrBlank, 0},
      {L"x ", FileNameFlaw::kTrailingDotOrBlank, 0},
      {L"CON.", FileNameFlaw::kTrailingDotOrBlank, 0},
      {L"CON", FileNameFlaw::kDeviceName, 0},
      {L"con", FileNameFlaw::kDeviceName, 0},
      {L"nul.txt", FileNameFlaw::kDeviceName, 0},
      {L"Aux .log", FileNameFlaw::kDeviceName, 0},
      {L"PRN", FileNameFlaw::kDeviceName, 0},
      {L"conin$", FileNameFlaw::kDeviceName, 0},
      {L"CONOUT$", FileNameFlaw::kDeviceName, 0},
      {L"clock$", FileNameFlaw::kDeviceName, 0},
      {L"COM1", FileNameFlaw::kDeviceName, 0},
      {L"lpt9.x", FileNameFlaw::kDeviceName, 0},
      {L"COM0", FileNameFlaw::kDeviceName, 0},
      {L"com1 .log", FileNameFlaw::kDeviceName, 0},
      {L"COM\x00B9", FileNameFlaw::kDeviceName, 0},
      {L"lpt\x00B2", FileNameFlaw::kDeviceName, 0},
      {L"LPT\x00B3.txt", FileNameFlaw::kDeviceName, 0},
      {L"COM\x00B4", FileNameFlaw::kNone, 0},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "name of " << c.name.size() << " characters");
    const rules::FileNameVerdict verdict = rules::CheckPlainFileName(c.name.c_str());
    EXPECT_EQ(static_cast<int>(c.flaw), static_cast<int>(verdict.flaw));
    EXPECT_EQ(c.unit, verdict.unit);
  }
  EXPECT_EQ(static_cast<int>(FileNameFlaw::kEmpty), static_cast<int>(rules::CheckPlainFileName(nullptr).flaw));
}

}  // namespace
