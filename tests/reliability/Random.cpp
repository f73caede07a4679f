/*
 * Seeds the generator from KELVANE_RANDOM_START (decimal, 0x hexadecimal or leading-0 octal) if it
 * is set and not empty, otherwise from the test's fixed start.
 */
#include "tests/reliability/Random.h"

#include <cstdlib>

namespace rel {
namespace {

std::uint32_t ChosenStart(std::uint32_t fixedStart) {
  const char* chosen = std::getenv("KELVANE_RANDOM_START");
  return chosen && *chosen ? static_cast<std::uint32_t>(std::strtoul(chosen, nullptr, 0))
                           : fixedStart;
}

}  // namespace

Random::Random(std::uint32_t fixedStart) : start_(ChosenStart(fixedStart)), engine_(start_) {}

}  // namespace rel
