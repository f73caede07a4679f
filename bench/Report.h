#pragma once
// What the bench found: every timed series, the ratios against the
// baselines with their goals, the growth from the smallest to the largest
// size, and the memory figures. Printed as tables and written as one CSV.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/Harness.h"

namespace bench {

struct Series {
  std::string name;  // "Kelvane" or the baseline's name
  Stats stats;
  long long steps = -1;  // compare-exchange steps of one run, for the sorts
  double goal = 0;       // baselines: the most that Kelvane may cost against it; 0: none
};

// One workload at one size: Kelvane first, then its baselines.
struct Comparison {
  std::string workload;
  size_t n = 0;
  size_t units = 0;           // what one run handles: names, or calls
  std::string unit = "name";
  std::vector<Series> series;
};

struct MemoryFigure {
  std::string what;
  double bytes;
  std::string detail;
};

class Report {
 public:
  void Add(const Comparison& comparison) { comparisons_.push_back(comparison); }
  void AddMemory(const MemoryFigure& figure) { memory_.push_back(figure); }
  // A result that came out wrong (a count, an order): the run fails.
  void AddFault(const std::string& fault);
  bool Faulty() const { return !faults_.empty(); }

  void Print(FILE* out) const;
  bool WriteCsv(const std::string& path) const;

 private:
  struct Growth {
    std::string workload, series, basis;
    size_t from, to;
    double factor;  // per-unit cost at `to` over that at `from`
    double goal;    // 0: reported only
  };
  std::vector<Growth> Growths() const;

  std::vector<Comparison> comparisons_;
  std::vector<MemoryFigure> memory_;
  std::vector<std::string> faults_;
};

// Sort's per-step time must stay flat within this factor, and so must every
// linear workload's time per name.
constexpr double kFlatWithin = 1.5;

}  // namespace bench
