#pragma once
// The randomness of the randomized tests: a fixed start per test, so that
// every run tries the same cases, unless KELVANE_RANDOM_START names another.
// A failing case is reported with the start and its number, which is all it
// takes to try it again.
#include <cstdint>
#include <random>
#include <string>

namespace rel {

class Random {
 public:
  explicit Random(std::uint32_t fixedStart);

  std::uint32_t Start() const { return start_; }
  // 0 <= n < bound
  size_t Below(size_t bound) { return static_cast<size_t>(engine_() % bound); }
  bool Percent(unsigned percent) { return engine_() % 100 < percent; }
  wchar_t From(const std::wstring& alphabet) { return alphabet[Below(alphabet.size())]; }
  std::uint32_t Bits() { return engine_(); }

 private:
  std::uint32_t start_;
  std::mt19937 engine_;
};

}  // namespace rel
