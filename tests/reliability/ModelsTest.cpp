// The reference models checked against the documented examples, so that
// agreement of product and model means agreement with the documented rules.
#include <gtest/gtest.h>

#include "tests/reliability/Models.h"

namespace model {
namespace {

typedef std::vector<std::wstring> Names;

Names Sorted(int mode, Names names) {
  std::vector<int> order;
  for (size_t i = 0; i < names.size(); ++i) order.push_back(static_cast<int>(i));
  MergeExchange(order, [&](int a, int b) {
    return Exchanges(mode, names[static_cast<size_t>(a)], names[static_cast<size_t>(b)]);
  });
  Names out;
  for (int i : order) out.push_back(names[static_cast<size_t>(i)]);
  return out;
}

TEST(ModelsTest, SortExamples) {
  struct Case {
    int mode;
    Names in, out;
  } cases[] = {
      {1, {L"x10", L"x9", L"x100", L"x1"}, {L"x1", L"x10", L"x100", L"x9"}},
      {6, {L"x10", L"x9", L"x100", L"x1"}, {L"x1", L"x9", L"x10", L"x100"}},
      {4, {L"x10", L"x9", L"x100", L"x1"}, {L"x9", L"x100", L"x10", L"x1"}},
      {2, {L"b", L"a", L"A"}, {L"A", L"a", L"b"}},
      {3, {L"b", L"a", L"A"}, {L"A", L"a", L"b"}},
      {1, {L"beta", L"Alpha", L"alpha", L"Beta"}, {L"Alpha", L"Beta", L"alpha", L"beta"}},
      {7, {L"beta", L"Alpha", L"alpha", L"Beta"}, {L"alpha", L"Alpha", L"beta", L"Beta"}},
      {8, {L"beta", L"Alpha", L"alpha", L"Beta"}, {L"Alpha", L"alpha", L"Beta", L"beta"}},
      {7, {L"_1", L"a1"}, {L"a1", L"_1"}},
      {2, {L"_1", L"a1"}, {L"_1", L"a1"}},
      {6, {L"a1x", L"a1y", L"a01"}, {L"a1x", L"a1y", L"a01"}},
      {6, {L"9x", L"10x"}, {L"9x", L"10x"}},
      {7, {L"9x", L"10x"}, {L"9x", L"10x"}},
      {8, {L"9x", L"10x"}, {L"9x", L"10x"}},
      {1, {L"9x", L"10x"}, {L"10x", L"9x"}},
      {6, {L"10", L"9"}, {L"9", L"10"}},
      {0, {L"a", L"b", L"c"}, {L"b", L"a", L"c"}},
      {9, {L"a", L"b", L"c"}, {L"b", L"a", L"c"}},
      {0, {L"1", L"2", L"3", L"4"}, {L"4", L"2", L"3", L"1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, Sorted(c.mode, c.in)) << "mode " << c.mode;
}

TEST(ModelsTest, UrlExamples) {
  const std::wstring c127(127, L'c'), c128(128, L'c');
  struct Case {
    std::wstring url;
    bool valid;
    std::wstring controller;
  } cases[] = {
      {L"/ctrl/CONFIG/dom", true, L"ctrl"},
      {L"", false, L""},
      {L"ctrl/CONFIG/dom", false, L""},
      {L" /ctrl/CONFIG/dom", false, L""},
      {L"//CONFIG/dom", false, L""},
      {L"/ctrl/CONFIG/", false, L""},
      {L"/ctrl/config/dom", false, L""},
      {L"/ctrl/CONFIG/dom/", false, L""},
      {L"/ctrl/CONFIG/dom/sub", false, L""},
      {L"/ctrl/DOMAIN/dom", false, L""},
      {L"/" + c127 + L"/CONFIG/dom", true, c127},
      {L"/" + c128 + L"/CONFIG/dom", false, L""},
      {L"/ctrl/CONFIG/" + c127, true, L"ctrl"},
      {L"/ctrl/CONFIG/" + c128, false, L""},
      {L"/ctrl/CONFIG/" + c127 + L"   ", true, L"ctrl"},
      {L"/my ctrl/CONFIG/dom ", true, L"my ctrl"},
  };
  for (const Case& c : cases) {
    const UrlVerdict v = ScanUrl(c.url);
    EXPECT_EQ(c.valid, v.valid) << c.url.size();
    if (c.valid) {
      EXPECT_EQ(c.controller, v.controller);
    }
  }
}

TEST(ModelsTest, ListAndFilterExamples) {
  EXPECT_EQ((Names{L"A", L"B"}), SplitNames(L"A\tB\t"));
  EXPECT_EQ((Names{L"A"}), SplitNames(L"A\tB"));
  EXPECT_EQ((Names{L"A", L"", L"B"}), SplitNames(L"A\t\tB\t"));
  EXPECT_EQ(Names{}, SplitNames(L"no tab"));
  EXPECT_EQ(Names{L"A"}, SplitNames(std::wstring(L"A\t\0B\t", 5)));

  EXPECT_TRUE(Passes(1, L"abc"));
  EXPECT_TRUE(Passes(1, L"caf\xE9"));
  EXPECT_FALSE(Passes(1, L"ab1"));
  EXPECT_TRUE(Passes(3, L"ab1"));
  EXPECT_TRUE(Passes(3, L"x\xB2"));
  EXPECT_FALSE(Passes(3, L"a_b"));
  EXPECT_TRUE(Passes(2, L""));
  EXPECT_FALSE(Passes(1, L"\xD7"));
  EXPECT_FALSE(Passes(3, L"\xFFFF"));
  EXPECT_TRUE(Passes(7, L"anything at all"));
}

}  // namespace
}  // namespace model
