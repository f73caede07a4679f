// The URL grammar of Init: /controller/CONFIG/domain, as the wide scan
// "/%127[^/]/CONFIG/%127[^/]%127s" defines it.
#include <string>
#include <vector>

#include "tests/domain/DomainTest.h"
#include "tests/support/ByteLengthBstr.h"

namespace {

// Each row pairs a URL with the controller name that Init must take from it. A refused URL has to
// fail with its trace before any fake is created or called. An accepted one has to produce the
// full connection sequence, and a type count request then shows which URL the object stored.
struct UrlCase {
  const char* what;
  std::wstring url;
  const wchar_t* controller;  // null: the URL is invalid
};

std::wstring Chars(size_t n, wchar_t c) { return std::wstring(n, c); }

// A fresh fake controller and object per URL.
TEST(InitUrlTest, AcceptsExactlyTheGrammar) {
  const std::wstring c127 = Chars(127, L'c');
  const std::wstring d127 = Chars(127, L'd');
  const UrlCase cases[] = {
      {"plain", L"/ctrl/CONFIG/dom", L"ctrl"},
      {"blank inside the controller name", L"/my ctrl/CONFIG/dom", L"my ctrl"},
      {"blank at the end of the domain name", L"/ctrl/CONFIG/dom ", L"ctrl"},
      {"blank inside the domain name", L"/ctrl/CONFIG/my dom", L"ctrl"},
      {"controller name of 127", L"/" + c127 + L"/CONFIG/dom", c127.c_str()},
      {"domain name of 127", L"/ctrl/CONFIG/" + d127, L"ctrl"},
      {"domain name of 127, then only white space", L"/ctrl/CONFIG/" + d127 + L" \t ", L"ctrl"},
      {"the URL ends at its first null", std::wstring(L"/ctrl/CONFIG/dom\0/sub", 21), L"ctrl"},
      {"empty", L"", nullptr},
      {"no leading slash", L"ctrl/CONFIG/dom", nullptr},
      {"blank before the leading slash", L" /ctrl/CONFIG/dom", nullptr},
      {"empty controller name", L"//CONFIG/dom", nullptr},
      {"empty domain name", L"/ctrl/CONFIG/", nullptr},
      {"middle part in lower case", L"/ctrl/config/dom", nullptr},
      {"another middle part", L"/ctrl/DOMAIN/dom", nullptr},
      {"trailing slash", L"/ctrl/CONFIG/dom/", nullptr},
      {"more after the domain name", L"/ctrl/CONFIG/dom/sub", nullptr},
      {"controller name of 128", L"/" + c127 + L"c/CONFIG/dom", nullptr},
      {"domain name of 128", L"/ctrl/CONFIG/" + d127 + L"d", nullptr},
      {"domain name of 127, then a blank and more", L"/ctrl/CONFIG/" + d127 + L" x", nullptr},
      {"only the controller", L"/ctrl", nullptr},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeController fake;
    ASSERT_TRUE(fake.Registered());
    ComPtr<IKelvane> kelvane = NewKelvane();
    ScopedBstr url = MakeBstr(c.url);
    if (!c.controller) {
      EXPECT_EQ(E_INVALIDARG, kelvane->Init(url.Get()));
      EXPECT_EQ(L"Invalid URL:KelvaneImpl[51]; ", TraceText(kelvane.Get()));
      EXPECT_TRUE(fake.Events().empty());
      continue;
    }
    EXPECT_EQ(S_OK, kelvane->Init(url.Get()));
    EXPECT_EQ(L"<null>", TraceText(kelvane.Get()));
    const std::wstring asGiven(url.Get());  // up to the first null
    EXPECT_EQ((std::vector<std::wstring>{
                  L"OB created", L"OB.InitController(" + std::wstring(c.controller) + L")",
                  L"OB.CreateServiceObject", L"BSO.QueryInterface(ITavCommandService)",
                  L"Binder created", L"Binder.BindUrl(0, " + asGiven + L", ITavDomainObject)",
                  L"Binder freed"}),
              fake.Events());
    // The stored URL is what every command carries.
    long count = 0;
    fake.AnswerText(S_OK, L"3");
    EXPECT_EQ(S_OK, kelvane->GetNoOfTypes(nullptr, &count));
    ASSERT_EQ(1u, fake.Sent().size());
    EXPECT_EQ(asGiven, fake.SentAt(0).url);
    kelvane.Reset();
    EXPECT_EQ(0, fake.LiveObjects());
  }
}

// A URL of an odd number of bytes: the scan would read its last byte with
// a byte of the null as one more character of the domain name, and every
// command would carry that name.
TEST(InitUrlTest, RefusesAUrlOfAnOddNumberOfBytes) {
  FakeController fake;
  ASSERT_TRUE(fake.Registered());
  ComPtr<IKelvane> kelvane = NewKelvane();
  static const char kBytes[] = "/\0c\0/\0C\0O\0N\0F\0I\0G\0/\0d\0b";
  const ByteLengthBstr url(kBytes, sizeof(kBytes) - 1);
  ASSERT_EQ(23u, SysStringByteLen(url.Get()));
  EXPECT_EQ(E_INVALIDARG, kelvane->Init(url.Get()));
  EXPECT_EQ(L"Invalid URL:KelvaneImpl[51]; ", TraceText(kelvane.Get()));
  EXPECT_TRUE(fake.Events().empty());
}

}  // namespace
