// The shipped demo controller: every domain reads, and between them the
// names exercise each sort and filter mode.
#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "rules/SimulatorSettings.h"
#include "simulator/Folders.h"
#include "tests/simulator/SimFixture.h"

namespace {

class DemoData : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    SetEnvironmentVariableW(rules::kDataVariable, TAVSIM_DEMO_DATA);
  }
};

// Undoes the packing of TypeNames, where a TAB ends each name: "A\tB\t" gives A and B, and an
// empty text gives no names. Anything after the last TAB would be dropped.
std::vector<std::wstring> Split(const std::wstring& packed) {
  std::vector<std::wstring> names;
  size_t start = 0;
  for (size_t tab; (tab = packed.find(L'\t', start)) != std::wstring::npos; start = tab + 1) {
    names.push_back(packed.substr(start, tab - start));
  }
  return names;
}

TEST_F(DemoData, EveryShippedDomainReadsAndTheNamesCoverSortAndFilter) {
  ComPtr<ITavCommandService> service = Service(L"demo");
  ASSERT_TRUE(service);
  std::set<std::wstring> domains;
  for (const auto& entry : std::filesystem::directory_iterator(std::wstring(TAVSIM_DEMO_DATA) + L"\\demo")) {
    domains.insert(entry.path().filename().wstring());
  }
  // An exact match, so adding, renaming or removing a file in the demo folder means changing this
  // set too.
  EXPECT_EQ(domains, (std::set<std::wstring>{L"Axes", L"Programs", L"Signals", L"Spare"}));
  bool upper = false, lower = false, digitsOnly = false, nonAscii = false, numbered = false;
  bool punctuated = false;
  for (const std::wstring& domain : domains) {
    const std::wstring url = L"/demo/CONFIG/" + domain;
    const SendResult names = Send(service.Get(), L"Get", url.c_str(), L"TypeNames", L"");
    ASSERT_EQ(names.status, S_OK) << names.data;
    const std::vector<std::wstring> list = Split(names.data);
    const SendResult count = Send(service.Get(), L"Get", url.c_str(), L"NumChilds", L"");
    // Ties the two commands together: the count must equal the number of names unpacked from the
    // list.
    EXPECT_EQ(count.data, std::to_wstring(list.size()));
    // Spare is the domain shipped empty, so the size limits and the name checks do not apply to
    // it.
    if (domain == L"Spare") {
      EXPECT_TRUE(list.empty());
      continue;
    }
    EXPECT_GE(list.size(), 20u) << domain;
    EXPECT_LE(list.size(), 50u) << domain;
    // A set drops repeats, so equal sizes mean that no name occurs twice within the domain.
    EXPECT_EQ(std::set<std::wstring>(list.begin(), list.end()).size(), list.size()) << "duplicates";
    for (const std::wstring& name : list) {
      // Reset for each name, unlike the flags above, which stay set once a name has raised them.
      // "Axis10" ends with hasDigit true and allDigits false and counts as numbered; "42" ends
      // with both true and counts as digitsOnly.
      bool allDigits = true, hasDigit = false;
      for (wchar_t c : name) {
        upper |= c >= L'A' && c <= L'Z';
        lower |= c >= L'a' && c <= L'z';
        nonAscii |= c > 0x7F && std::iswalpha(c);
        // Anything that is neither letter nor digit counts here, a space or an underscore
        // included.
        punctuated |= !std::iswalnum(c);
        allDigits &= c >= L'0' && c <= L'9';
        hasDigit |= c >= L'0' && c <= L'9';
      }
      digitsOnly |= allDigits;
      numbered |= hasDigit && !allDigits;
    }
  }
  EXPECT_TRUE(upper) << "no name has a letter 'A'..'Z'";
  EXPECT_TRUE(lower) << "no name has a letter 'a'..'z'";
  EXPECT_TRUE(digitsOnly) << "no name is digits alone";
  EXPECT_TRUE(nonAscii) << "no name has a letter beyond ASCII";
  EXPECT_TRUE(numbered) << "no name mixes digits with other characters";
  EXPECT_TRUE(punctuated) << "no name has a character that is neither letter nor digit";
}

}  // namespace
