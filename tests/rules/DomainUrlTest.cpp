// The split of a domain URL into its three parts.
#include <gtest/gtest.h>

#include <string>

#include "rules/DomainUrl.h"

namespace {

// The URL is a std::wstring so that a case can hold a null inside it; the expected parts are
// borrowed pointers, so what they point at must outlive the table.
struct UrlCase {
  std::wstring url;
  const wchar_t* controller;
  const wchar_t* middle;
  const wchar_t* domain;
};

// Copies by length, so a part needs no null of its own after its last character.
std::wstring Text(const rules::UrlPart& part) { return std::wstring(part.text, part.length); }

TEST(DomainUrlTest, SplitsExactlyTheForm) {
  // Declared before the table, which keeps long200.c_str() for two of the expected parts.
  const std::wstring long200(200, L'x');
  const UrlCase cases[] = {
      {L"/demo/CONFIG/Axes", L"demo", L"CONFIG", L"Axes"},
      {L"/demo/config/Axes", L"demo", L"config", L"Axes"},
      {L"/my ctrl/CONFIGS/a b ", L"my ctrl", L"CONFIGS", L"a b "},
      {L"/" + long200 + L"/CONFIG/" + long200, long200.c_str(), L"CONFIG", long200.c_str()},
      {L"/a\\b/CONFIG/c:d", L"a\\b", L"CONFIG", L"c:d"},
      {std::wstring(L"/demo/CONFIG/Axes\0/more", 23), L"demo", L"CONFIG", L"Axes"},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "URL of " << c.url.size() << " characters");
    rules::UrlParts parts;
    // Only the pointer is passed, so the split ends at the first null: the 23-character case is
    // read as its first 17, and its domain is "Axes", without "/more". Should the split refuse a
    // URL, the parts mean nothing, hence the ASSERT.
    ASSERT_TRUE(rules::SplitDomainUrl(c.url.c_str(), &parts));
    EXPECT_EQ(c.controller, Text(parts.controller));
    EXPECT_EQ(c.middle, Text(parts.middle));
    EXPECT_EQ(c.domain, Text(parts.domain));
  }
  const std::wstring notOfTheForm[] = {
      L"",           L"/",           L"demo/CONFIG/Axes", L" /demo/CONFIG/Axes", L"//CONFIG/Axes",
      L"/demo//Axes", L"/demo/CONFIG/", L"/demo/CONFIG",    L"/demo",              L"/demo/CONFIG/Axes/",
      L"/demo/CONFIG/Axes/x",
  };
  for (const std::wstring& url : notOfTheForm) {
    rules::UrlParts parts;
    EXPECT_FALSE(rules::SplitDomainUrl(url.c_str(), &parts)) << "URL of " << url.size() << " characters";
  }
  rules::UrlParts parts;
  EXPECT_FALSE(rules::SplitDomainUrl(nullptr, &parts));
}

TEST(DomainUrlTest, PartIsComparesExactly) {
  rules::UrlParts parts;
  ASSERT_TRUE(rules::SplitDomainUrl(L"/a/CONFIG/b", &parts));
  EXPECT_TRUE(rules::PartIs(parts.middle, rules::kConfigPart));
  // "CONFI" is the first five of the part's six characters and "CONFIGS" starts with all six, so a
  // comparison that stopped at the shorter text would accept both.
  EXPECT_FALSE(rules::PartIs(parts.middle, L"CONFI"));
  EXPECT_FALSE(rules::PartIs(parts.middle, L"CONFIGS"));
  EXPECT_FALSE(rules::PartIs(parts.middle, L"config"));
}

}  // namespace
