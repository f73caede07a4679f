// The splitting of a packed name list against the model: random texts of
// TABs, nulls, blanks, line breaks and letters, unpacked by an initialised
// component; the enumerator must hold exactly the model's names and the
// retrieval record its count.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/reliability/ConnectedFixture.h"
#include "tests/support/Figures.h"
#include "tests/reliability/Models.h"
#include "tests/reliability/Random.h"

namespace rel {
namespace {

// Draws random texts from one seeded generator, lets model::SplitNames say which names each holds,
// and gives the same text to UnpackTypeNames. A case passes only if result code, stored names and
// retrieval record all agree; the loop ends early after five failures.
constexpr int kCases = 30000;

std::wstring RandomList(Random& r) {
  std::wstring text;
  // One list in ten may reach 399 units, the others 39; a length of 0 tests the empty text.
  const size_t n = r.Below(r.Percent(10) ? 400 : 40);
  // In the first alphabet half the units are TABs, which gives many empty names. The second needs
  // its explicit length, or it would end at its null and hold only the TAB.
  const std::wstring alphabet =
      r.Percent(50) ? std::wstring(L"\t\tab", 4) : std::wstring(L"\t\0 \nAé\x3000z\xFFFF\x1", 11);
  for (size_t i = 0; i < n; ++i) text += r.From(alphabet);
  return text;
}

class RandomListTest : public ConnectedFixture {};

TEST_F(RandomListTest, UnpackTypeNamesAgreesWithTheModel) {
  Random r(1002);
  int failures = 0;
  long long names = 0;
  for (int i = 0; i < kCases && failures < 5; ++i) {
    const std::wstring text = RandomList(r);
    const Names expected = model::SplitNames(text);
    names += static_cast<long long>(expected.size());
    ScopedBstr packed = MakeBstr(text);
    // Filled beforehand so that the check can tell fields apart: mark, noOfElts and bLast must be
    // set by the call, while the cursor's 5 and 8 must survive it.
    TavRetrievalParams ret = {0xAB, {{5, 6, 7, 8}}, 0xCD, 0xEF};
    ComPtr<IEnumTypeNames> e;
    const HRESULT hr = kelvane_->UnpackTypeNames(LentBstr(packed.Get()), &ret, e.Receive());
    bool ok = hr == S_OK && e && StoredNames(e.Get()) == expected &&
              ret.mark == expected.size() && ret.noOfElts == static_cast<long>(expected.size()) &&
              ret.bLast == 1 && ret.cursor.cursor[0] == 5 && ret.cursor.cursor[3] == 8;
    if (!ok) {
      ++failures;
      std::string shown;
      for (wchar_t c : text) shown += c == L'\t' ? "<TAB>" : c == 0 ? "<NUL>" : c < 0x80 ? std::string(1, static_cast<char>(c)) : "?";
      ADD_FAILURE() << "random start " << r.Start() << ", case " << i << ": \"" << shown << "\" gave 0x"
                    << std::hex << hr << std::dec << " and " << (e ? StoredNames(e.Get()).size() : 0)
                    << " names; the model has " << expected.size();
    }
  }
  std::printf("[ RANDOM   ] list splitting: %d lists, %lld names (random start %u)\n", kCases, names,
              r.Start());
  figures::Add("random cases", "list splitting", kCases);
}

}  // namespace
}  // namespace rel
