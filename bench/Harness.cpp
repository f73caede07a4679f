/*
 * Times callbacks with the performance counter and reduces the samples to a median and extremes.
 * Warm-up rounds take the same path as timed ones, but their times are dropped. Samples are filed
 * by side, so the rotation does not disturb the order of the results.
 */
#include "bench/Harness.h"

#include <windows.h>

#include <algorithm>

namespace bench {
namespace {

double TicksPerNs() {
  // The frequency is fixed at boot, so it is read once; 10 MHz gives 0.01 ticks per nanosecond,
  // and 5 ticks come out as 500 ns.
  static const double perNs = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1e9;
  }();
  return perNs;
}

double TimeOnce(const Side& side) {
  if (side.before) side.before();
  const double start = NowNs();
  side.run();
  const double elapsed = NowNs() - start;
  if (side.after) side.after();
  return elapsed;
}

}  // namespace

double NowNs() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / TicksPerNs();
}

Stats Summarise(std::vector<double> samples) {
  Stats stats;
  if (samples.empty()) return stats;
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  // An even count averages the two middle samples: 1, 2, 4 and 9 give 3.
  stats.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  stats.min = samples.front();
  stats.max = samples.back();
  stats.repetitions = n;
  return stats;
}

std::vector<Stats> MeasureSideBySide(const std::vector<Side>& sides, Plan plan) {
  const size_t count = sides.size();
  for (int w = 0; w < plan.warmups; ++w) {
    for (const Side& side : sides) TimeOnce(side);
  }
  std::vector<std::vector<double>> samples(count);
  for (int r = 0; r < plan.repetitions; ++r) {
    for (size_t k = 0; k < count; ++k) {
      const size_t which = (k + static_cast<size_t>(r)) % count;  // rotate who goes first
      samples[which].push_back(TimeOnce(sides[which]));
    }
  }
  std::vector<Stats> result;
  for (auto& series : samples) result.push_back(Summarise(series));
  return result;
}

}  // namespace bench
