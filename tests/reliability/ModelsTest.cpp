// The reference models checked against the documented examples, so that
// agreement of product and model means agreement with the documented rules.
#include <gtest/gtest.h>

#include <iterator>

#include "tests/reliability/Models.h"
#include "tests/support/SortExamples.h"

namespace model {
namespace {

// Feeds the reference models fixed inputs with known answers. Sorted lets MergeExchange reorder a
// list of indices while Exchanges compares the names behind them; the URL cases go through
// ScanUrl, and the list and filter cases call SplitNames and Passes directly. Neither the
// component nor its enumerator takes part, so a failure here concerns a model or an example.
typedef std::vector<std::wstring> Names;

Names Sorted(int mode, Names names) {
  std::vector<int> order;
  for (size_t i = 0; i < names.size(); ++i) order.push_back(static_cast<int>(i));
  // a and b are positions in `names`, which stays as it is: for two names that the mode exchanges,
  // order goes from 0, 1 to 1, 0.
  MergeExchange(order, [&](int a, int b) {
    return Exchanges(mode, names[static_cast<size_t>(a)], names[static_cast<size_t>(b)]);
  });
  Names out;
  for (int i : order) out.push_back(names[static_cast<size_t>(i)]);
  return out;
}

TEST(ModelsTest, SortExamples) {
  for (size_t i = 0; i < std::size(kSortExamples); ++i) {
    const SortExample& c = kSortExamples[i];
    EXPECT_EQ(c.expected, Sorted(c.mode, c.input)) << "case " << i << ", mode " << c.mode;
  }
}

TEST(ModelsTest, UrlExamples) {
  // 127 is the field width in the scan format. A controller of 128 units leaves one c where the
  // format wants a slash; a domain of 128 leaves one for the third field, and exactly two may
  // convert.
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
  // The explicit length 5 keeps the null and the B after it in the string; without it the text
  // would end at the null and the case would test nothing.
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
