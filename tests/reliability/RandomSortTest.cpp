// The sort modes against the model. Each exchange test is seen alone through
// Sort of a two-name enumerator (the merge-exchange sort of two names is one
// exchange test of the first against the second); whole sorts are followed
// exchange by exchange, equal names included, by tracking the stored
// strings themselves. Where a mode orders distinct names totally, the result
// is also held against std::sort with a strict comparison of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>

#include "tests/support/Figures.h"
#include "tests/reliability/Models.h"
#include "tests/reliability/Random.h"
#include "tests/reliability/Reliability.h"

namespace rel {
namespace {

constexpr int kPairs = 20000;
constexpr int kArrays = 5000;
const int kModes[] = {-7, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100};

// Names around what the comparisons care about: letters of both cases and
// the six code units between 'Z' and 'a', non-ASCII letters that no case
// mapping touches, numbers with leading zeros or beyond 2^31 - 1, and text
// after the number.
std::wstring SortName(Random& r) {
  static const std::wstring kLetters = L"aAbBzZ_[`^\xE9\xC9 .";
  std::wstring s;
  for (size_t n = r.Below(4); n > 0; --n) s += r.From(kLetters);
  if (r.Percent(70)) {
    if (r.Percent(20)) s += L'0';
    for (size_t n = r.Percent(10) ? 9 + r.Below(4) : 1 + r.Below(3); n > 0; --n)
      s += static_cast<wchar_t>(L'0' + r.Below(10));
  }
  for (size_t n = r.Percent(40) ? 1 + r.Below(2) : 0; n > 0; --n) s += r.From(kLetters + L"19");
  return s;
}

std::wstring FlipCase(std::wstring s) {
  for (wchar_t& c : s) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 0x20);
    else if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 0x20);
  }
  return s;
}

std::wstring Relative(Random& r, const std::wstring& x) {
  switch (r.Below(4)) {
    case 0: return FlipCase(x);
    case 1: return x;
    case 2: {
      std::wstring y = x;
      for (wchar_t& c : y)
        if (c >= L'0' && c <= L'9' && r.Percent(50)) c = static_cast<wchar_t>(L'0' + r.Below(10));
      return y;
    }
    default: return SortName(r);
  }
}

std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

TEST(RandomSortTest, EveryExchangeTestAgreesWithTheModel) {
  Random r(1003);
  int failures = 0;
  long long tests = 0;
  for (int i = 0; i < kPairs && failures < 5; ++i) {
    const std::wstring x = SortName(r);
    const std::wstring y = Relative(r, x);
    ComPtr<IEnumTypeNames> e = EnumOver({x, y});
    ASSERT_TRUE(e);
    std::vector<BSTR> order = StoredPointers(e.Get());
    for (int mode : kModes) {
      const std::wstring first(order[0]), second(order[1]);
      if (model::Exchanges(mode, first, second)) std::swap(order[0], order[1]);
      ASSERT_EQ(S_OK, e->Sort(mode));
      ++tests;
      if (StoredPointers(e.Get()) != order) {
        ++failures;
        ADD_FAILURE() << "random start " << r.Start() << ", pair " << i << ": Sort(" << mode << ") of \""
                      << Narrow(first) << "\", \"" << Narrow(second) << "\" "
                      << (model::Exchanges(mode, first, second) ? "should" : "should not")
                      << " exchange them";
        order = StoredPointers(e.Get());
      }
    }
  }
  std::printf("[ RANDOM   ] exchange tests: %d pairs, %lld Sort calls over modes -7..100 (random start %u)\n",
              kPairs, tests, r.Start());
  figures::Add("random cases", "exchange tests", tests);
}

TEST(RandomSortTest, SortIsTheMergeExchangeNetworkTiesIncluded) {
  Random r(1004);
  int failures = 0, arrays = 0;
  long long names = 0;
  for (int i = 0; i < kArrays && failures < 5; ++i, ++arrays) {
    const size_t n = r.Below(r.Percent(10) ? 130 : 40);
    // Few distinct texts, so that many names tie.
    Names pool;
    for (size_t p = 1 + r.Below(n / 2 + 1); p > 0; --p)
      pool.push_back(pool.empty() || r.Percent(60) ? SortName(r) : Relative(r, pool.back()));
    Names texts;
    for (size_t k = 0; k < n; ++k) texts.push_back(pool[r.Below(pool.size())]);
    names += static_cast<long long>(n);
    const int mode = kModes[r.Below(sizeof kModes / sizeof kModes[0])];

    ComPtr<IEnumTypeNames> e = EnumOver(texts);
    ASSERT_TRUE(e);
    const std::vector<BSTR> original = StoredPointers(e.Get());
    // The position keeps its index through a Sort.
    const ULONG skipped = n ? static_cast<ULONG>(r.Below(n)) : 0;
    ASSERT_EQ(S_OK, e->Skip(skipped));

    std::vector<int> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = static_cast<int>(k);
    model::MergeExchange(order, [&](int a, int b) {
      return model::Exchanges(mode, texts[static_cast<size_t>(a)], texts[static_cast<size_t>(b)]);
    });
    std::vector<BSTR> expected;
    for (int k : order) expected.push_back(original[static_cast<size_t>(k)]);

    ASSERT_EQ(S_OK, e->Sort(mode));
    bool ok = StoredPointers(e.Get()) == expected;
    if (ok && skipped < n) {
      BSTR next = nullptr;
      ok = e->RemNext(1, &next, nullptr) == S_OK &&
           std::wstring(next) == std::wstring(expected[skipped]);
      ScopedBstr owned(next);
    }
    if (!ok) {
      ++failures;
      ADD_FAILURE() << "random start " << r.Start() << ", array " << i << ": Sort(" << mode << ") of " << n
                    << " names (" << pool.size() << " distinct) is not the network's order";
    }
  }
  std::printf("[ RANDOM   ] merge-exchange sort: %d arrays, %lld names (random start %u)\n", arrays,
              names, r.Start());
  figures::Add("random cases", "merge-exchange sorts", arrays);
}

// Strict comparisons over code units as unsigned 16-bit numbers, a name
// that is the start of another first; the case-blind one maps 'A'..'Z' onto
// 'a'..'z' first.
unsigned Key(wchar_t c, bool caseBlind) {
  const unsigned u = static_cast<std::uint16_t>(c);
  return caseBlind && u >= 0x41 && u <= 0x5A ? u + 0x20 : u;
}
bool Before(const std::wstring& x, const std::wstring& y, bool caseBlind) {
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                      [&](wchar_t a, wchar_t b) {
                                        return Key(a, caseBlind) < Key(b, caseBlind);
                                      });
}
std::wstring CaseBlindKey(const std::wstring& s) {
  std::wstring key;
  for (wchar_t c : s) key += static_cast<wchar_t>(Key(c, true));
  return key;
}

// A name of any code units but the null, often with the letters and digits
// the comparisons look at, and units on both sides of U+8000.
std::wstring AnyName(Random& r) {
  if (r.Percent(50)) return SortName(r);
  static const std::wstring kUnits = L"aAzZ_`09\x7F\x80\xE9\xC9\x7FFF\x8000\xFFFE\xFFFF";
  std::wstring s;
  for (size_t n = 1 + r.Below(6); n > 0; --n)
    s += r.Percent(70) ? r.From(kUnits) : static_cast<wchar_t>(1 + r.Below(0xFFFF));
  return s;
}

enum class Letters { kExact, kCaseBlind };  // case-blind: names distinct even so
enum class Direction { kAscending, kDescending };

TEST(RandomSortTest, TotalOrderModesEqualAStrictSort) {
  const struct {
    int mode;
    Letters letters;
    Direction direction;
  } modes[] = {
      {1, Letters::kExact, Direction::kAscending},
      {4, Letters::kExact, Direction::kDescending},
      {2, Letters::kCaseBlind, Direction::kAscending},
      {3, Letters::kCaseBlind, Direction::kAscending},
      {5, Letters::kCaseBlind, Direction::kDescending},
  };
  Random r(1006);
  int failures = 0, arrays = 0;
  long long names = 0;
  for (int i = 0; i < kArrays && failures < 5; ++i, ++arrays) {
    const auto& m = modes[r.Below(std::size(modes))];
    const bool caseBlind = m.letters == Letters::kCaseBlind;
    const size_t n = r.Below(r.Percent(10) ? 130 : 40);
    Names texts;
    std::set<std::wstring> seen;
    while (texts.size() < n) {
      const std::wstring name = AnyName(r);
      if (seen.insert(caseBlind ? CaseBlindKey(name) : name).second) texts.push_back(name);
    }
    names += static_cast<long long>(n);

    ComPtr<IEnumTypeNames> e = EnumOver(texts);
    ASSERT_TRUE(e);
    std::vector<BSTR> before = StoredPointers(e.Get());
    ASSERT_EQ(S_OK, e->Sort(m.mode));

    // The same strings, each once: nothing copied, lost or doubled.
    std::vector<BSTR> after = StoredPointers(e.Get());
    std::sort(before.begin(), before.end());
    std::vector<BSTR> afterByAddress = after;
    std::sort(afterByAddress.begin(), afterByAddress.end());
    const bool permutation = before == afterByAddress;

    Names expected = texts;
    std::sort(expected.begin(), expected.end(), [&](const std::wstring& x, const std::wstring& y) {
      return m.direction == Direction::kDescending ? Before(y, x, caseBlind)
                                                   : Before(x, y, caseBlind);
    });
    if (!permutation || StoredNames(e.Get()) != expected) {
      ++failures;
      ADD_FAILURE() << "random start " << r.Start() << ", array " << i << ": Sort(" << m.mode
                    << ") of " << n << " distinct names "
                    << (permutation ? "is not the strict sort's order" : "is no permutation");
    }
  }
  std::printf("[ RANDOM   ] total-order sorts: %d arrays, %lld names (random start %u)\n", arrays,
              names, r.Start());
  figures::Add("random cases", "total-order sorts", arrays);
}

}  // namespace
}  // namespace rel
