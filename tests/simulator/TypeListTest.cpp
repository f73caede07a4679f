// The two forms of a domain's contents: the UTF-8 file and the packed list.
#include <gtest/gtest.h>

#include <string>

#include "com/ScopedBstr.h"
#include "simulator/TypeList.h"
#include "tests/simulator/SimFixture.h"

namespace {

// Plain copies of what the parser produced, which outlive the TypeList and BSTR local to Parse.
struct Parsed {
  HRESULT hr;
  std::wstring packed;
  unsigned long count;
  std::wstring error;
};

// The size is passed along with the bytes, so a NUL inside the file reaches the parser instead of
// ending the text. The path serves as the name that error messages quote. A null error becomes an
// empty string.
Parsed Parse(const std::string& bytes) {
  TypeList list;
  ScopedBstr error;
  Parsed p;
  p.hr = ParseTypeNames(bytes.data(), bytes.size(), L"D:\\x\\Axes", &list, &error);
  p.packed.assign(list.packed.Get(), list.packed.Length());
  p.count = list.count;
  p.error = error ? error.Get() : L"";
  return p;
}

// The count must equal the number of tabs in the packed text. A line of two spaces is a name while
// an empty line is not, so "a\n\n  \nb\n" gives three names.
TEST(TypeList, PacksEveryLineAsOneTabTerminatedName) {
  struct Case {
    std::string file;
    std::wstring packed;
    unsigned long count;
  };
  const Case cases[] = {
      {"", L"", 0},
      {"\n\n\r\n", L"", 0},
      {"a\nb\n", L"a\tb\t", 2},
      {"a\nb", L"a\tb\t", 2},                   // no line feed after the last name
      {"a\r\nb\r\n", L"a\tb\t", 2},             // CR LF
      {"\xEF\xBB\xBF" "a\n", L"a\t", 1},         // byte-order mark
      {"a\n\n  \nb\n", L"a\t  \tb\t", 3},       // blank lines dropped, blanks kept
      {"caf\xC3\xA9\nx\xC2\xB2\n", L"caf\u00e9\tx\u00b2\t", 2},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.file);
    EXPECT_EQ(p.hr, S_OK) << c.file;
    EXPECT_EQ(p.packed, c.packed) << c.file;
    EXPECT_EQ(p.count, c.count) << c.file;
  }
}

TEST(TypeList, RefusesLinesThatNoTypeNameCanHold) {
  const HRESULT kInvalidData = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
  struct Case {
    std::string file;
    HRESULT hr;
    std::wstring error;
  };
  const Case cases[] = {
      {"a\nb\tc\n", kInvalidData,
       L"domain file \"D:\\x\\Axes\" line 2 holds a TAB, which a type name cannot hold; "},
      {std::string("a\n\nb\0c\n", 7), kInvalidData,
       L"domain file \"D:\\x\\Axes\" line 3 holds a NUL, which a type name cannot hold; "},
      {"a\rb\n", kInvalidData,
       L"domain file \"D:\\x\\Axes\" line 1 holds a carriage return, which a type name cannot hold; "},
      {"ok\n\xC3(\n", HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION),
       L"domain file \"D:\\x\\Axes\" is not UTF-8 text; "},
      {"\xFF\xFE" "a\0", HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION),
       L"domain file \"D:\\x\\Axes\" is not UTF-8 text; "},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.file);
    EXPECT_EQ(Hex(p.hr), Hex(c.hr)) << c.file;
    EXPECT_EQ(p.error, c.error);
  }
}

TEST(TypeList, EncodesABomThenOneNamePerLineInUtf8) {
  struct Case {
    std::wstring packed;
    std::string file;
  };
  // The mark is written even for an empty list, and parsing strips just one, so a name's own
  // U+FEFF survives the round trip. U+1F600 is a surrogate pair in the packed text and must become
  // one four-byte sequence, not two of three bytes.
  const Case cases[] = {
      {L"Axis1\tcaf\u00e9\t", "\xEF\xBB\xBF" "Axis1\ncaf\xC3\xA9\n"},
      {L"", "\xEF\xBB\xBF"},
      // A first name that starts with U+FEFF keeps it behind the mark.
      {L"\ufeffA\t", "\xEF\xBB\xBF\xEF\xBB\xBF" "A\n"},
      {L"\U0001F600\t", "\xEF\xBB\xBF\xF0\x9F\x98\x80\n"},
  };
  for (const Case& c : cases) {
    // Only the packed text is filled in, not the count, so encoding has to work from the text
    // alone.
    TypeList list;
    list.packed.Append(c.packed.c_str(), c.packed.size());
    Bytes bytes;
    ASSERT_EQ(EncodeTypeNames(list, &bytes), S_OK);
    EXPECT_EQ(std::string(bytes.Data(), bytes.Size()), c.file);
    // And back.
    const Parsed p = Parse(c.file);
    EXPECT_EQ(p.hr, S_OK);
    EXPECT_EQ(p.packed, c.packed);
  }
}

TEST(TypeList, RefusesToEncodeALoneSurrogate) {
  // A high surrogate before the tab, a low one with nothing before it, and a high one followed by
  // a letter. The last literal is split because "c" is a hex digit and would otherwise join the
  // escape.
  for (const wchar_t* packed : {L"a\xD800\t", L"\xDC00\t", L"ok\tb\xDBFF" L"c\t"}) {
    TypeList list;
    list.packed.Append(packed);
    Bytes bytes;
    EXPECT_EQ(Hex(EncodeTypeNames(list, &bytes)), Hex(HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION)));
  }
}

}  // namespace
