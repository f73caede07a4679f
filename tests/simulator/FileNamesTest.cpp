// Which names the simulator takes as one plain file name, and why it refuses
// the others.
#include <gtest/gtest.h>

#include <string>

#include "com/ScopedBstr.h"
#include "simulator/FileNames.h"
#include "tests/simulator/SimFixture.h"

namespace {

// Feeds CheckFileName names it must take and names it must refuse, without touching a disk. An
// accepted name gives S_OK and leaves the caller's ScopedBstr empty; a refused one gives the
// single code below, so the reasons can only be told apart by their text. That text opens with the
// label passed as second argument and ends in "; ", and the tests compare it whole, so rewording a
// message breaks them.
const HRESULT kInvalidName = HRESULT_FROM_WIN32(ERROR_INVALID_NAME);

TEST(FileNames, AcceptsPlainNames) {
  for (const wchar_t* name : {L"backup", L"Axes.bak", L"caf\u00e9", L"with blank", L"a.b.c",
                              L" leading", L"COM10", L"CONSOLE", L"nul_", L"-x-", L"\u00b2",
                              L"COM00", L"LPT\u00b9\u00b9", L"COM\u2074", L"LPT\u2070",
                              L"COM\u00b9x"}) {
    // Made anew for each name, so a text found below can only come from this call.
    ScopedBstr error;
    EXPECT_EQ(CheckFileName(name, L"name", &error), S_OK) << std::wstring(name);
    EXPECT_FALSE(error);
  }
  // 255 characters is the last length accepted; the refusal test tries 256.
  const std::wstring longest(255, L'n');
  ScopedBstr error;
  EXPECT_EQ(CheckFileName(longest.c_str(), L"name", &error), S_OK);
}

TEST(FileNames, RefusesWhatIsNoPlainFileNameWithItsReason) {
  // The text is the complete message, label and closing "; " included.
  struct Case {
    const wchar_t* name;
    const wchar_t* text;
  };
  // Where a name breaks several rules, the text fixes which one is reported. "..\x" also names a
  // folder but reports "..", and "x.. " also ends in a blank but reports "..". One character
  // before a colon makes a drive ("a:b"), two make U+003A ("ab:c"). For devices, what counts is
  // the part before the first dot, without trailing blanks and in either case: "Nul .log" gives
  // "Nul", which is refused.
  const Case cases[] = {
      {L"", L"SaveAs file name is empty; "},
      {L"\\x", L"SaveAs file name \"\\x\" is an absolute path; "},
      {L"/x", L"SaveAs file name \"/x\" is an absolute path; "},
      {L"\\\\server\\share\\x", L"SaveAs file name \"\\\\server\\share\\x\" is an absolute path; "},
      {L"C:\\x", L"SaveAs file name \"C:\\x\" names a drive; "},
      {L"c:x", L"SaveAs file name \"c:x\" names a drive; "},
      {L"..", L"SaveAs file name \"..\" contains \"..\"; "},
      {L"..\\x", L"SaveAs file name \"..\\x\" contains \"..\"; "},
      {L"a..b", L"SaveAs file name \"a..b\" contains \"..\"; "},
      {L"sub\\x", L"SaveAs file name \"sub\\x\" names a folder; "},
      {L"sub/x", L"SaveAs file name \"sub/x\" names a folder; "},
      {L"a:b", L"SaveAs file name \"a:b\" names a drive; "},
      {L"ab:c", L"SaveAs file name \"ab:c\" holds U+003A, which a file name cannot hold; "},
      {L"a*b", L"SaveAs file name \"a*b\" holds U+002A, which a file name cannot hold; "},
      {L"a?b", L"SaveAs file name \"a?b\" holds U+003F, which a file name cannot hold; "},
      {L"a<b", L"SaveAs file name \"a<b\" holds U+003C, which a file name cannot hold; "},
      {L"a>b", L"SaveAs file name \"a>b\" holds U+003E, which a file name cannot hold; "},
      {L"a|b", L"SaveAs file name \"a|b\" holds U+007C, which a file name cannot hold; "},
      {L"a\"b", L"SaveAs file name \"a\"b\" holds U+0022, which a file name cannot hold; "},
      {L"a\tb", L"SaveAs file name \"a\tb\" holds U+0009, which a file name cannot hold; "},
      {L"x.", L"SaveAs file name \"x.\" ends in a dot or a blank, which a file name cannot; "},
      {L"x ", L"SaveAs file name \"x \" ends in a dot or a blank, which a file name cannot; "},
      {L"CON", L"SaveAs file name \"CON\" is a device name; "},
      {L"con.txt", L"SaveAs file name \"con.txt\" is a device name; "},
      {L"Nul .log", L"SaveAs file name \"Nul .log\" is a device name; "},
      {L"prn", L"SaveAs file name \"prn\" is a device name; "},
      {L"aux.cfg", L"SaveAs file name \"aux.cfg\" is a device name; "},
      {L"COM1", L"SaveAs file name \"COM1\" is a device name; "},
      {L"lpt9.log", L"SaveAs file name \"lpt9.log\" is a device name; "},
      {L"COM\u00b9", L"SaveAs file name \"COM\u00b9\" is a device name; "},
      // Windows reserves COM0 and LPT0, and the superscript digits one to
      // three, as well as 1 to 9.
      {L"COM0", L"SaveAs file name \"COM0\" is a device name; "},
      {L"lpt0", L"SaveAs file name \"lpt0\" is a device name; "},
      {L"com0.txt", L"SaveAs file name \"com0.txt\" is a device name; "},
      {L"LPT0 .log", L"SaveAs file name \"LPT0 .log\" is a device name; "},
      {L"COM\u00b2", L"SaveAs file name \"COM\u00b2\" is a device name; "},
      {L"com\u00b3.cfg", L"SaveAs file name \"com\u00b3.cfg\" is a device name; "},
      {L"LPT\u00b9", L"SaveAs file name \"LPT\u00b9\" is a device name; "},
      {L"lpt\u00b2.x.y", L"SaveAs file name \"lpt\u00b2.x.y\" is a device name; "},
      {L"LPT\u00b3", L"SaveAs file name \"LPT\u00b3\" is a device name; "},
      {L"COM\u00b9.log", L"SaveAs file name \"COM\u00b9.log\" is a device name; "},
      {L"CONOUT$", L"SaveAs file name \"CONOUT$\" is a device name; "},
      // What the file system may read as another file's short name, and the
      // simulator's own temporary files.
      {L"LONG~E0O", L"SaveAs file name \"LONG~E0O\" holds \"~\", which the file system may read as another file's short name; "},
      {L"AXES~1.CFG", L"SaveAs file name \"AXES~1.CFG\" holds \"~\", which the file system may read as another file's short name; "},
      {L"a~", L"SaveAs file name \"a~\" holds \"~\", which the file system may read as another file's short name; "},
      {L"~tavsim-12-3.tmp", L"SaveAs file name \"~tavsim-12-3.tmp\" holds \"~\", which the file system may read as another file's short name; "},
      {L"xy::$DATA", L"SaveAs file name \"xy::$DATA\" holds U+003A, which a file name cannot hold; "},
      {L"x.. ", L"SaveAs file name \"x.. \" contains \"..\"; "},
      {L"x. ", L"SaveAs file name \"x. \" ends in a dot or a blank, which a file name cannot; "},
  };
  for (const Case& c : cases) {
    ScopedBstr error;
    EXPECT_EQ(Hex(CheckFileName(c.name, L"SaveAs file name", &error)), Hex(kInvalidName)) << std::wstring(c.name);
    // Stops the test here, because the next line builds a wstring from the pointer, which must not
    // be null.
    ASSERT_TRUE(error);
    EXPECT_EQ(std::wstring(error.Get()), c.text);
  }
  // Shared by the two calls below: the second gets it with the first one's text still inside and
  // must leave its own text there instead.
  ScopedBstr error;
  // A null name is reported as an empty one, not as a bad pointer. The other label shows that the
  // text's opening words come from the caller.
  EXPECT_EQ(CheckFileName(nullptr, L"domain name", &error), kInvalidName);
  EXPECT_EQ(std::wstring(error.Get()), L"domain name is empty; ");
  // One character past the limit, and otherwise a plain name, so length is the only reason to
  // refuse it.
  const std::wstring tooLong(256, L'n');
  EXPECT_EQ(CheckFileName(tooLong.c_str(), L"domain name", &error), kInvalidName);
  EXPECT_EQ(std::wstring(error.Get()), L"domain name is longer than 255 characters; ");
}

}  // namespace
