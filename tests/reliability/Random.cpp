#include "tests/reliability/Random.h"

#include <cstdlib>

namespace rel {
namespace {

std::uint32_t ChosenSeed(std::uint32_t fixedSeed) {
  const char* chosen = std::getenv("KELVANE_RANDOM_SEED");
  return chosen && *chosen ? static_cast<std::uint32_t>(std::strtoul(chosen, nullptr, 0))
                           : fixedSeed;
}

}  // namespace

Random::Random(std::uint32_t fixedSeed) : seed_(ChosenSeed(fixedSeed)), engine_(seed_) {}

}  // namespace rel
