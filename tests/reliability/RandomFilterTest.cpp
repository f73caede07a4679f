// The filter classes against the model: every single code unit from U+0001
// to U+FFFF under each mode, then random names that mix the classes' edges
// (U+00B2/B3/B9, U+00D7/F7, Latin-1 letters, scripts' letters and digits
// from 256 up, surrogates, U+FFFF).
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/Figures.h"
#include "tests/reliability/Models.h"
#include "tests/reliability/Random.h"
#include "tests/reliability/Reliability.h"

namespace rel {
namespace {

constexpr int kNames = 30000;

// What Next yields under Filter(mode), from the start.
Names Filtered(IEnumTypeNames* e, int mode) {
  EXPECT_EQ(S_OK, e->Filter(mode));
  EXPECT_EQ(S_OK, e->Reset());
  Drained d = NextAll(e, 512);
  EXPECT_EQ(S_OK, d.hr);
  return d.names;
}

TEST(RandomFilterTest, EveryCodeUnitAlone) {
  Names names;
  for (unsigned c = 1; c <= 0xFFFF; ++c) names.push_back(std::wstring(1, static_cast<wchar_t>(c)));
  ComPtr<IEnumTypeNames> e = EnumOver(names);
  ASSERT_TRUE(e);
  long tried = 0;
  for (int mode : {1, 2, 3}) {
    tried += static_cast<long>(names.size());
    Names expected;
    for (const std::wstring& name : names)
      if (model::Passes(mode, name)) expected.push_back(name);
    const Names passed = Filtered(e.Get(), mode);
    EXPECT_EQ(expected.size(), passed.size()) << "mode " << mode;
    // The first code unit where product and model part.
    size_t i = 0;
    while (i < expected.size() && i < passed.size() && expected[i] == passed[i]) ++i;
    if (i < expected.size() || i < passed.size()) {
      const unsigned a = i < expected.size() ? expected[i][0] : 0;
      const unsigned b = i < passed.size() ? passed[i][0] : 0;
      ADD_FAILURE() << "mode " << mode << ": first difference at U+" << std::hex << std::min(a, b);
    }
  }
  figures::Add("random cases", "filter classes, every code unit x 3 modes", tried);
}

TEST(RandomFilterTest, RandomNamesOfMixedClasses) {
  static const std::wstring kUnits =
      L"aZ09\xB2\xB3\xB9\xBC\xC0\xD7\xE9\xF7\xFF\xAA\xB5\xBA"  // below 256
      L"\x0100\x0391\x0430\x05D0\x0627\x0660\x0669\x06F5\x0966\x0E51\x1040\x3007\x4E00\xAC00"
      L"\xD800\xDC00\xFF10\xFF21\xFFFF\x2160\x00A0 _-";
  Random r(1005);
  Names names;
  for (int i = 0; i < kNames; ++i) {
    std::wstring name;
    for (size_t n = r.Below(6); n > 0; --n)
      name += r.Percent(90) ? r.From(kUnits) : static_cast<wchar_t>(1 + r.Below(0xFFFF));
    names.push_back(name);
  }
  ComPtr<IEnumTypeNames> e = EnumOver(names);
  ASSERT_TRUE(e);
  for (int mode : {-1, 0, 1, 2, 3, 4}) {
    Names expected;
    for (const std::wstring& name : names)
      if (model::Passes(mode, name)) expected.push_back(name);
    EXPECT_TRUE(expected == Filtered(e.Get(), mode))
        << "random start " << r.Start() << ": Filter(" << mode << ") differs from the model";
  }
  ASSERT_EQ(S_OK, e->UnFilter());
  ASSERT_EQ(S_OK, e->Reset());
  EXPECT_EQ(names, NextAll(e.Get(), 512).names);
  std::printf("[ RANDOM   ] filter classes: %d names x 6 modes (random start %u)\n", kNames, r.Start());
  figures::Add("random cases", "filter classes, random names x 6 modes", 6LL * kNames);
}

}  // namespace
}  // namespace rel
