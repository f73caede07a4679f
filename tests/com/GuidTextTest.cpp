// GuidText gives the braced registry form, upper case, for any GUID.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>

#include "com/GuidText.h"

namespace {

// Feeds a table of GUIDs through GuidText and compares each result with its exact text, so field
// order, zero padding and letter case are checked together.
struct GuidCase {
  GUID guid;
  const wchar_t* text;
};

const GuidCase kGuidCases[] = {
    {{0x00000000, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}},
     L"{00000000-0000-0000-0000-000000000000}"},
    {{0xE59A57F2, 0x646D, 0x4ED8, {0x95, 0x05, 0x24, 0xDE, 0x78, 0x24, 0x56, 0x13}},
     L"{E59A57F2-646D-4ED8-9505-24DE78245613}"},
    {{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
     L"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
    {{0x0A0B0C0D, 0x00ef, 0x0a01, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}},
     L"{0A0B0C0D-00EF-0A01-0123-456789ABCDEF}"},
};

// The last row needs padding and upper case at once: 0x00ef must come out as 00EF.
TEST(GuidTextTest, BracedUpperCaseWithLeadingZeros) {
  for (const GuidCase& c : kGuidCases) {
    const GuidText text(c.guid);
    EXPECT_STREQ(c.text, text.Get());
    // 32 hex digits, 4 hyphens and 2 braces make 38.
    EXPECT_EQ(38u, std::wcslen(text.Get()));
  }
}

}  // namespace
