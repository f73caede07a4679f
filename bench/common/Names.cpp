#include "bench/common/Names.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {
namespace {

// xorshift32: small, fast and the same on every host.
class Random {
 public:
  explicit Random(uint32_t start) : state_(start ? start : 1u) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  unsigned Below(unsigned bound) { return Next() % bound; }

 private:
  uint32_t state_;
};

constexpr unsigned kShortest = 8;
constexpr unsigned kLongest = 32;
constexpr double kAverageUnits = (kShortest + kLongest) / 2.0;

// Words with a capital or a small first letter, and now and then a number:
// "motorAxis12Limit", "PumpCtl007", "valveGroupB".
std::wstring MakeName(Random& random) {
  const unsigned length = kShortest + random.Below(kLongest - kShortest + 1);
  const bool withNumber = random.Below(4) != 0;  // three names in four
  std::wstring name;
  while (name.size() < length) {
    const bool number = withNumber && !name.empty() && random.Below(3) == 0;
    if (number) {
      const unsigned digits = 1 + random.Below(4);
      for (unsigned i = 0; i < digits; ++i) name += static_cast<wchar_t>(L'0' + random.Below(10));
    } else {
      const unsigned letters = 3 + random.Below(6);
      const bool capital = random.Below(2) != 0;
      for (unsigned i = 0; i < letters; ++i) {
        const wchar_t base = (i == 0 && capital) ? L'A' : L'a';
        name += static_cast<wchar_t>(base + random.Below(26));
      }
    }
  }
  name.resize(length);
  // A name meant to carry a number whose words alone filled it gets one at
  // its end, so that about three in four have digits.
  if (withNumber && name.find_first_of(L"0123456789") == std::wstring::npos)
    name[length - 1] = static_cast<wchar_t>(L'0' + random.Below(10));
  return name;
}

bool LettersOnly(const std::wstring& name) {
  for (wchar_t c : name) {
    if (c >= L'0' && c <= L'9') return false;
  }
  return true;
}

void Fail(const char* what) {
  std::fprintf(stderr, "kelvane-bench: out of memory making %s\n", what);
  std::exit(2);
}

}  // namespace

NameSet::NameSet(size_t n, unsigned start) {
  Random random(start);
  std::wstring packed;
  packed.reserve(static_cast<size_t>(n * (kAverageUnits + 1)) + 64);
  names_.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const std::wstring name = MakeName(random);
    BSTR b = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
    if (!b) Fail("a name");
    names_.push_back(b);
    textUnits_ += name.size();
    letterOnly_ += LettersOnly(name);
    packed += name;
    packed += L'\t';
  }
  packed_ = SysAllocStringLen(packed.data(), static_cast<UINT>(packed.size()));
  if (!packed_) Fail("the packed list");
}

NameSet::~NameSet() {
  for (BSTR b : names_) SysFreeString(b);
  SysFreeString(packed_);
}

VARIANT NameSet::PackedVariant() const {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = packed_;
  return v;
}

size_t NamesForPackedBytes(size_t bytes) {
  return static_cast<size_t>(bytes / (sizeof(wchar_t) * (kAverageUnits + 1)));
}

}  // namespace bench
