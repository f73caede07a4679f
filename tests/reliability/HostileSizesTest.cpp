// Hostile sizes: URLs of 1 MiB, a type list of 16 MiB, a list of a million
// empty names and names of 100,000 characters. Each gives its documented
// result or a clear failure, and leaves nothing behind.
#include <gtest/gtest.h>

#include <cwchar>
#include <iterator>

#include "tests/reliability/ConnectedFixture.h"
#include "tests/support/Figures.h"
#include "tests/support/AllocSeam.h"

namespace rel {
namespace {

constexpr size_t kMiB = 1u << 20;
constexpr size_t kMiBChars = kMiB / sizeof(wchar_t);

class HostileSizesTest : public ConnectedFixture {
 protected:
  // A component that has not been initialised.
  ComPtr<IKelvane> Fresh() { return NewKelvane(); }
};

TEST_F(HostileSizesTest, UrlsOfOneMebibyte) {
  const std::wstring domain127(127, L'd');
  struct Case {
    const char* what;
    std::wstring url;
    HRESULT expected;
    std::wstring stored;  // the URL the next command carries, when accepted
  } cases[] = {
      {"a controller name of 1 MiB", L"/" + std::wstring(kMiBChars - 1, L'c'), E_INVALIDARG, L""},
      {"1 MiB of slashes", std::wstring(kMiBChars, L'/'), E_INVALIDARG, L""},
      {"a domain name of 1 MiB", L"/ctrl/CONFIG/" + std::wstring(kMiBChars - 13, L'd'),
       E_INVALIDARG, L""},
      {"a valid URL padded with 1 MiB of blanks",
       L"/ctrl/CONFIG/" + domain127 + std::wstring(kMiBChars - 140, L' '), S_OK, L""},
      {"a valid URL followed by a null and 1 MiB", L"/ctrl/CONFIG/dom" + std::wstring(1, L'\0') +
       std::wstring(kMiBChars - 17, L'x'), S_OK, L"/ctrl/CONFIG/dom"},
  };
  cases[3].stored = cases[3].url;  // blanks after the domain count only for the scan
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IKelvane> kelvane = Fresh();
    ScopedBstr url = MakeBstr(c.url);
    ASSERT_EQ(c.url.size() * sizeof(wchar_t), SysStringByteLen(url.Get()));
    EXPECT_EQ(c.expected, kelvane->Init(url.Get()));
    if (c.expected == S_OK) {
      EXPECT_EQ(Trace(), ReadTrace(kelvane.Get()));
      ASSERT_EQ(S_OK, kelvane->Reset(nullptr));
      EXPECT_TRUE(fake_.LastSent().url == c.stored);
    } else {
      EXPECT_EQ(Trace(L"Invalid URL:KelvaneImpl[51]; "), ReadTrace(kelvane.Get()));
      EXPECT_EQ(E_ABORT, kelvane->Reset(nullptr)) << "still uninitialised";
    }
  }
  figures::Add("hostile inputs", "URLs of 1 MiB", static_cast<long>(std::size(cases)));
}

// One million names of seven characters, each with its TAB: 16 MiB of text.
std::wstring SixteenMebibyteList() {
  std::wstring list;
  list.reserve(8 * kMiBChars);
  wchar_t name[16];
  for (unsigned i = 0; i < kMiB; ++i) {
    std::swprintf(name, 16, L"N%06X\t", i);
    list += name;
  }
  return list;
}

TEST_F(HostileSizesTest, ATypeListOfSixteenMebibytes) {
  const std::wstring text = SixteenMebibyteList();
  ASSERT_EQ(16 * kMiB, text.size() * sizeof(wchar_t));
  const long strings = seam::LiveBstrs();

  ScopedBstr packed = MakeBstr(text);
  TavRetrievalParams ret = {};
  ComPtr<IEnumTypeNames> e;
  ASSERT_EQ(S_OK, kelvane_->UnpackTypeNames(LentBstr(packed.Get()), &ret, e.Receive()));
  EXPECT_EQ(kMiB, ret.mark);
  EXPECT_EQ(static_cast<long>(kMiB), ret.noOfElts);
  const std::vector<BSTR> stored = StoredPointers(e.Get());
  ASSERT_EQ(kMiB, stored.size());
  EXPECT_EQ(L"N000000", std::wstring(stored.front()));
  EXPECT_EQ(L"N080000", std::wstring(stored[kMiB / 2]));
  EXPECT_EQ(L"N0FFFFF", std::wstring(stored.back()));
  EXPECT_EQ(strings + 1 + static_cast<long>(kMiB), seam::LiveBstrs());
  ASSERT_EQ(S_OK, e->Skip(static_cast<ULONG>(kMiB - 2)));
  EXPECT_EQ((Names{L"N0FFFFE", L"N0FFFFF"}), NextAll(e.Get(), 5).names);
  e.Reset();

  // The same list as a synchronous answer.
  fake_.AnswerText(S_OK, text.c_str());
  TavRetrievalParams all = {};
  all.noOfElts = -2;
  ASSERT_EQ(S_OK, kelvane_->GetAllTypeNames(nullptr, &all, e.Receive()));
  EXPECT_EQ(static_cast<long>(kMiB), all.noOfElts);
  e.Reset();
  packed.Reset();
  EXPECT_EQ(strings, seam::LiveBstrs()) << "every name freed when the enumerators went";
}

TEST_F(HostileSizesTest, AMillionEmptyNames) {
  ScopedBstr tabs = MakeBstr(std::wstring(1000000, L'\t'));
  TavRetrievalParams ret = {};
  ComPtr<IEnumTypeNames> e;
  ASSERT_EQ(S_OK, kelvane_->UnpackTypeNames(LentBstr(tabs.Get()), &ret, e.Receive()));
  EXPECT_EQ(1000000, ret.noOfElts);
  const std::vector<BSTR> stored = StoredPointers(e.Get());
  ASSERT_EQ(1000000u, stored.size());
  size_t empty = 0;
  for (BSTR b : stored) empty += b && SysStringLen(b) == 0;
  EXPECT_EQ(1000000u, empty) << "each an empty string, none a null one";
  // Sorting ties everywhere changes nothing but the order of equal strings;
  // every empty name passes every filter.
  ASSERT_EQ(S_OK, e->Sort(6));
  ASSERT_EQ(S_OK, e->Filter(2));
  ULONG fetched = 0;
  std::vector<BSTR> slots(1000, nullptr);
  ASSERT_EQ(S_OK, e->RemNext(1000, slots.data(), &fetched));
  EXPECT_EQ(1000u, fetched);
  for (BSTR& b : slots) ScopedBstr owned(b);
  ComPtr<IEnumTypeNames> clone;
  ASSERT_EQ(S_OK, e->Clone(clone.Receive()));
  EXPECT_EQ(1000000u, StoredPointers(clone.Get()).size());
}

TEST_F(HostileSizesTest, NamesOfAHundredThousandCharacters) {
  // Long names that differ only at their ends, so that every comparison
  // runs through them: letters, then a number, then a letter.
  Names names;
  for (int i = 0; i < 6; ++i)
    names.push_back(std::wstring(100000 - 4, i % 2 ? L'A' : L'a') + std::to_wstring(100 - i * 7) +
                    (i < 3 ? L"z" : L""));
  names.push_back(std::wstring(100000, L'b'));
  ScopedBstr packed = MakeBstr(PackNames(names));
  TavRetrievalParams ret = {};
  ComPtr<IEnumTypeNames> e;
  ASSERT_EQ(S_OK, kelvane_->UnpackTypeNames(LentBstr(packed.Get()), &ret, e.Receive()));
  EXPECT_EQ(names, StoredNames(e.Get()));
  for (int mode : {1, 2, 4, 5, 6, 7, 8}) ASSERT_EQ(S_OK, e->Sort(mode));
  ComPtr<IEnumTypeNames> clone;
  ASSERT_EQ(S_OK, e->Clone(clone.Receive()));
  ASSERT_EQ(S_OK, clone->Filter(1));
  EXPECT_EQ(Names{std::wstring(100000, L'b')}, NextAll(clone.Get(), 3).names)
      << "only the name without digits passes the letter filter";
  ASSERT_EQ(S_OK, e->Reset());
  EXPECT_EQ(names.size(), NextAll(e.Get(), 2).names.size());
  figures::Add("hostile inputs", "names of 100,000 characters", static_cast<long>(names.size()));
}

}  // namespace
}  // namespace rel
