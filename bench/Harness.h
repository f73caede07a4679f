#pragma once
// The timing harness: QueryPerformanceCounter, untimed warm-up runs, several
// timed repetitions, and the median and spread of each series. The sides of
// one comparison run interleaved, in rotating order, so that whatever the
// machine does meanwhile falls on all of them alike.
#include <cstddef>
#include <functional>
#include <vector>

namespace bench {

// Nanoseconds since an arbitrary start, from the performance counter.
double NowNs();

struct Stats {
  double median = 0;  // nanoseconds for one run
  double min = 0;
  double max = 0;
  size_t repetitions = 0;
  // (max - min) / median: how far apart the repetitions lie.
  double Spread() const { return median > 0 ? (max - min) / median : 0; }
};
Stats Summarise(std::vector<double> samples);

// One side of a comparison. Only `run` is timed; `before` and `after`
// prepare and clean up around every run, warm-ups included.
struct Side {
  std::function<void()> before;
  std::function<void()> run;
  std::function<void()> after;
};

struct Plan {
  int warmups;
  int repetitions;
};

// The statistics of each side, in the order given.
std::vector<Stats> MeasureSideBySide(const std::vector<Side>& sides, Plan plan);

}  // namespace bench
