// The growable text: what it holds, and how a failed allocation shows.
#include <gtest/gtest.h>

#include <string>

#include "com/ScopedBstr.h"
#include "com/WideText.h"
#include "tests/support/AllocSeam.h"

namespace {

TEST(WideTextTest, AppendsTextCharactersAndNumbers) {
  WideText text;
  EXPECT_STREQ(L"", text.Get());
  text.Append(L"U+").AppendHex4(0xE9).Append(L' ').AppendDecimal(0).Append(L',');
  text.AppendDecimal(4294967295ul).Append(static_cast<const wchar_t*>(nullptr));
  text.Append(L"xyz", 2).AppendHex(0).Append(L'.').AppendHex(0xa).Append(L'.').AppendHex(0xFFFFFFFFul);
  EXPECT_STREQ(L"U+00E9 0,4294967295xy0.a.ffffffff", text.Get());
  EXPECT_EQ(33u, text.Length());
  EXPECT_TRUE(text.Ok());

  text.Truncate(6);
  EXPECT_STREQ(L"U+00E9", text.Get());
  text.Truncate(60);  // longer than the text: nothing changes
  EXPECT_STREQ(L"U+00E9", text.Get());
}

TEST(WideTextTest, AppendsSignedNumbers) {
  WideText text;
  text.AppendSignedDecimal(0).Append(L',').AppendSignedDecimal(-1).Append(L',').AppendSignedDecimal(35);
  text.Append(L',').AppendSignedDecimal(2147483647L).Append(L',').AppendSignedDecimal(-2147483647L - 1);
  EXPECT_STREQ(L"0,-1,35,2147483647,-2147483648", text.Get());
}

TEST(WideTextTest, GrowsAcrossManyAppends) {
  WideText text;
  std::wstring expected;
  for (int i = 0; i < 5000; ++i) {
    text.Append(L"name").AppendDecimal(static_cast<unsigned long>(i));
    expected += L"name" + std::to_wstring(i);
  }
  ASSERT_TRUE(text.Ok());
  EXPECT_EQ(expected, std::wstring(text.Get(), text.Length()));
}

TEST(WideTextTest, AFailedAppendKeepsTheTextAndMarksIt) {
  WideText text;
  text.Append(L"kept");
  ASSERT_TRUE(text.Ok());
  {
    seam::ScopedFailure fail(1);
    text.Append(std::wstring(100, L'x').c_str());  // must grow
  }
  EXPECT_FALSE(text.Ok());
  EXPECT_STREQ(L"kept", text.Get());
  text.Append(L"more");  // a failed text takes nothing more
  EXPECT_STREQ(L"kept", text.Get());

  ScopedBstr copy;
  EXPECT_EQ(E_OUTOFMEMORY, text.ToBstr(&copy));
  EXPECT_FALSE(copy);

  text.Clear();  // emptied, but what is built next is still marked
  text.Append(L"again");
  EXPECT_FALSE(text.Ok());

  text.Restart();
  text.Append(L"again");
  EXPECT_TRUE(text.Ok());
  ASSERT_EQ(S_OK, text.ToBstr(&copy));
  EXPECT_STREQ(L"again", copy.Get());
}

TEST(WideTextTest, RoomForASystemCallToWriteInto) {
  WideText text;
  ASSERT_TRUE(text.Reserve(3));
  text.Data()[0] = L'a';
  text.Data()[1] = L'b';
  text.SetLength(2);
  EXPECT_STREQ(L"ab", text.Get());
  text.SetLength(1u << 20);  // beyond the room made: ignored
  EXPECT_STREQ(L"ab", text.Get());

  WideText huge;
  EXPECT_FALSE(huge.Reserve(static_cast<size_t>(-1) / 2));
  EXPECT_FALSE(huge.Ok());
}

}  // namespace
