// The URL form of Init against the model, over random mixes of '/',
// "CONFIG", white space, long runs and nulls. An initialised component
// answers each URL: the same controller's URLs are stored, another
// controller's are refused as such, malformed ones as invalid; now and then a
// new component connects for real and must name the model's controller.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/reliability/ConnectedFixture.h"
#include "tests/support/Figures.h"
#include "tests/reliability/Models.h"
#include "tests/reliability/Random.h"

namespace rel {
namespace {

constexpr int kCases = 40000;

// The alphabet is drawn once per run: half of the runs are plain 'a', the others may hold slashes,
// spaces and tabs that cut a field short in the middle.
std::wstring Run(Random& r, size_t length) {
  std::wstring run;
  const std::wstring alphabet = r.Percent(50) ? L"a" : L"ab /\t";
  for (size_t i = 0; i < length; ++i) run += r.From(alphabet);
  return run;
}

std::wstring Name(Random& r) {
  switch (r.Below(8)) {
    case 0: return L"ctrl";
    case 1: return L"my ctrl";
    case 2: return std::wstring(r.From(L"\x7E\x7F\x80\x81"), 1 + r.Below(2)) + L"é";
    case 3: {
      // Lengths around the field width of 127. A controller of 127 'c' still meets the slash that
      // must follow it; with 128 the scan finds a 'c' there and stops. As the last name, 128 'c'
      // leave one over for %127s, a third field, which is just as invalid.
      static const size_t kEdges[] = {1, 126, 127, 128, 129};
      return std::wstring(kEdges[r.Below(5)], r.From(L"cC x"));
    }
    case 4: return Run(r, 100 + r.Below(60));
    default: {
      std::wstring name;
      const size_t n = 1 + r.Below(8);
      for (size_t i = 0; i < n; ++i) name += r.From(L"abcXYZé09_-. ");
      return name;
    }
  }
}

std::wstring Piece(Random& r) {
  switch (r.Below(9)) {
    case 0: return L"/";
    case 1: return L"CONFIG";
    case 2: return L"/CONFIG/";
    case 3: return r.Percent(50) ? L"config" : L"CONFIG/";
    case 4: return std::wstring(1 + r.Below(3), r.From(L" \t\n\v\f\r"));
    case 5: return std::wstring(1, L'\0');
    // Built by count, since a literal holding only a null would convert to an empty string.
    case 6: return Run(r, 100 + r.Below(60));
    default: return Name(r);
  }
}

// What follows the second name decides the verdict: a slash or " x" gives %127s something to
// convert and spoils the URL, while white space alone is skipped and leaves two fields. Text
// behind a null is not scanned.
std::wstring Tail(Random& r) {
  switch (r.Below(7)) {
    case 0: return L"/";
    case 1: return L"/sub";
    case 2: return std::wstring(1 + r.Below(4), r.From(L" \t\r\n"));
    case 3: return std::wstring(1, L'\0') + L"/after the null";
    case 4: return L" x";
    default: return L"";
  }
}

std::wstring RandomUrl(Random& r) {
  std::wstring url;
  if (r.Percent(65)) {
    // The fixed "ctrl" keeps the initialised component's own controller frequent enough to test
    // the storing of URLs, not just refusals.
    url = L"/" + (r.Percent(45) ? std::wstring(L"ctrl") : Name(r)) + L"/CONFIG/" + Name(r) + Tail(r);
    for (size_t m = r.Percent(30) ? 1 + r.Below(2) : 0; m > 0 && !url.empty(); --m) {
      // The position may equal the length, which lets an insertion append; erasing and replacing
      // need a unit there, hence their checks.
      const size_t at = r.Below(url.size() + 1);
      switch (r.Below(3)) {
        case 0: url.insert(at, Piece(r)); break;
        case 1: if (at < url.size()) url.erase(at, 1); break;
        default: if (at < url.size()) url[at] = r.From(L"/ C\t\0a"); break;
      }
    }
  } else {
    for (size_t n = 1 + r.Below(8); n > 0; --n) url += Piece(r);
  }
  return url;
}

std::string Printable(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[12];
      std::snprintf(hex, sizeof hex, "\\x%X", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out;
}

class RandomUrlTest : public ConnectedFixture {};

TEST_F(RandomUrlTest, InitAgreesWithTheModel) {
  Random r(1001);
  const int fixtures = fake_.LiveObjects();
  int failures = 0, valid = 0, connected = 0;
  for (int i = 0; i < kCases && failures < 5; ++i) {
    const std::wstring url = RandomUrl(r);
    // Without a null, find gives npos and substr keeps the whole text.
    const std::wstring upToNull = url.substr(0, url.find(L'\0'));
    const model::UrlVerdict verdict = model::ScanUrl(upToNull);
    valid += verdict.valid;
    ScopedBstr text = MakeBstr(url);
    // One case in 16 gets a new component, 2500 of the 40000; the others share kelvane_, whose
    // state carries over from case to case.
    const bool fresh = i % 16 == 0;
    ComPtr<IKelvane> kelvane = fresh ? NewKelvane() : kelvane_;
    // A successful Init must leave the trace as it was, so this reading is the expected one unless
    // a refusal replaces it below.
    const Trace before = ReadTrace(kelvane.Get());
    fake_.ClearEvents();
    const HRESULT hr = kelvane->Init(text.Get());

    HRESULT expected = S_OK;
    Trace trace = before;
    if (!verdict.valid) {
      expected = E_INVALIDARG;
      trace = L"Invalid URL:KelvaneImpl[51]; ";
    } else if (!fresh && verdict.controller != L"ctrl") {
      expected = E_INVALIDARG;
      trace = L"Can't reinit to new controller:KelvaneImpl[57]; ";
    }
    bool ok = hr == expected && ReadTrace(kelvane.Get()) == trace;
    if (ok && fresh) {
      // A new component connects only for a valid URL, to its controller.
      const auto& events = fake_.Events();
      ok = verdict.valid ? events.size() > 1 &&
                               events[1] == L"OB.InitController(" + verdict.controller + L")"
                         : events.empty();
      connected += verdict.valid;
    }
    if (ok && hr == S_OK) {
      // Reset sends a request, which shows the URL that Init stored: the text cut at its first
      // null.
      ok = kelvane->Reset(nullptr) == S_OK && fake_.LastSent().url == upToNull;
    }
    if (!ok) {
      ++failures;
      ADD_FAILURE() << "random start " << r.Start() << ", case " << i << ": URL \"" << Printable(url)
                    << "\" gave 0x" << std::hex << hr << ", model: "
                    << (verdict.valid ? "valid, controller \"" + Printable(verdict.controller) + "\""
                                      : std::string("invalid"));
    }
    // This releases the reference, unlike the component's own Reset above. A new component has to
    // go before the count, or its connection's objects would still be alive.
    kelvane.Reset();
    ASSERT_EQ(fixtures, fake_.LiveObjects());
  }
  // The mix must reach both sides of the grammar in earnest.
  EXPECT_GT(valid, kCases / 5);
  // Between 8000 and 32000 of the 40000 cases must be valid.
  EXPECT_LT(valid, kCases * 4 / 5);
  EXPECT_GT(connected, 100);
  std::printf("[ RANDOM   ] URL grammar: %d cases, %d valid, %d fresh connections (random start %u)\n",
              kCases, valid, connected, r.Start());
  figures::Add("random cases", "URL grammar", kCases);
}

}  // namespace
}  // namespace rel
