// The plain-file-name rule: which rule each name breaks first, and the
// character it names.
#include <gtest/gtest.h>

#include "rules/FileNameRule.h"
#include "tests/rules/RuleRows.h"

namespace {

using rules::FileNameFlaw;

// Names that break two rules fix the order of the checks: "/a:b" is absolute before it has a
// drive, "C:..\x" a drive before "..", "..\evil" has ".." before a folder, "a?\b" a folder before
// a forbidden character, "a~b." a tilde before the trailing dot, and "CON." that dot before the
// device name.
TEST(FileNameRuleTest, NamesTheFirstRuleBroken) {
  // The length limit lies between 255 and 256. A device name is COM or LPT with exactly one digit,
  // 0 and the superscripts \x00B9, \x00B2 and \x00B3 included, so "COM0" is refused but "COM00",
  // "COM10" and "COM\x2074" pass. Case, an extension and blanks before the extension make no
  // difference: "com1 .log" is still a device.
  const RuleRow<FileNameFlaw> rows[] = {
      {FileNameFlaw::kNone, {L"Axes", L"backup.cfg", L"a.b.c", L" lead", L"Größe", L"CONSOLE", L"COM10", L"LPT",
                             L"nul-x", L"COM\x00B4", L".x", L"COM00", L"LPT\x00B9\x00B9", L"COM\x2074",
                             L"LPT\x2070", L"LPTX", std::wstring(255, L'n')}},
      {FileNameFlaw::kEmpty, {L""}},
      {FileNameFlaw::kTooLong, {std::wstring(256, L'n'), std::wstring(256, L'n') + L"\\x"}},
      {FileNameFlaw::kAbsolutePath, {L"\\evil", L"/evil", L"\\\\server\\share", L"/a:b"}},
      {FileNameFlaw::kDrive, {L"C:evil", L"z:\\evil", L"a:b", L"C:..\\x"}},
      {FileNameFlaw::kDotDot, {L"..", L"a..b", L"..\\evil", L"x/../y"}},
      {FileNameFlaw::kFolder, {L"sub\\evil", L"sub/evil", L"a?\\b"}},
      {FileNameFlaw::kForbiddenCharacter, {L"1:b", L"a?b", L"a<b", L"a>b", L"a\"b", L"a|b", L"a*b", L"tab\tname",
                                           L"a\x1F~"}},
      {FileNameFlaw::kTilde, {L"LONGNA~1", L"~", L"CON~", L"a~b."}},
      {FileNameFlaw::kTrailingDotOrBlank, {L"x.", L"x ", L"CON."}},
      {FileNameFlaw::kDeviceName, {L"CON", L"con", L"nul.txt", L"Aux .log", L"PRN", L"conin$", L"CONOUT$",
                                   L"clock$", L"COM1", L"lpt9.x", L"COM0", L"com1 .log", L"COM\x00B9",
                                   L"lpt\x00B2", L"LPT\x00B3.txt", L"lpt0", L"com0.txt", L"LPT0 .log",
                                   L"com\x00B3.cfg", L"lpt\x00B2.x.y", L"COM\x00B9.log"}},
  };
  for (size_t row = 0; row < std::size(rows); ++row) {
    for (const std::wstring& name : rows[row].names) {
      SCOPED_TRACE(RowName(row, name));
      EXPECT_EQ(static_cast<int>(rows[row].flaw), static_cast<int>(rules::CheckPlainFileName(name.c_str()).flaw));
    }
  }
  // A null pointer gets the same answer as an empty name.
  EXPECT_EQ(static_cast<int>(FileNameFlaw::kEmpty), static_cast<int>(rules::CheckPlainFileName(nullptr).flaw));
}

// The first forbidden character is named; no other rule names one.
TEST(FileNameRuleTest, NamesTheForbiddenCharacter) {
  // Zero means no character is named, even where a later one is forbidden: "a..b?" is answered by
  // its ".." and "sub\a?" by its folder.
  const std::pair<const wchar_t*, wchar_t> units[] = {
      {L"1:b", L':'}, {L"a?b*", L'?'}, {L"tab\tname", L'\t'}, {L"a\x1F~", 0x1F}, {L"x\x01<", 0x01},
      {L"CON", 0},    {L"a..b?", 0},   {L"sub\\a?", 0},       {L"ok", 0},
  };
  for (const auto& unit : units) {
    SCOPED_TRACE(testing::Message() << "name " << std::wcslen(unit.first) << " long");
    EXPECT_EQ(unit.second, rules::CheckPlainFileName(unit.first).unit);
  }
}

}  // namespace
