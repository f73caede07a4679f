/*
 * Runs a scenario with its first, second, third allocation failing and so on, until a run meets no
 * injected failure, a test failure is recorded or the run limit is reached. Each run gets a fresh
 * Injection and is bracketed by two Accounts snapshots, which must match. SweepCounter guards add
 * readers to the list that the snapshots use.
 */
#include "tests/support/Sweep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "tests/support/AllocSeam.h"
#include "tests/support/Figures.h"
#include "tests/support/LeakCheck.h"

namespace seam {
namespace {

constexpr long kMostRuns = 200000;  // a scenario that never ends is a fault

struct Extra {
  const char* name;
  std::function<long()> read;
};
std::vector<Extra>& Extras() {
  static std::vector<Extra> extras;
  return extras;
}

struct Accounts {
  std::vector<leakcheck::Reading> watched;
  std::vector<long> extras;

  static Accounts Now() {
    Accounts a{leakcheck::ReadAll(), {}};
    for (const Extra& e : Extras()) a.extras.push_back(e.read());
    return a;
  }
  bool operator==(const Accounts& o) const {
    if (watched.size() != o.watched.size() || extras != o.extras) return false;
    for (size_t i = 0; i < watched.size(); ++i)
      if (watched[i].value != o.watched[i].value) return false;
    return true;
  }
};

// googletest finds this through the argument's namespace and uses it to print both snapshots when
// they differ.
std::ostream& operator<<(std::ostream& os, const Accounts& a) {
  const char* separator = "{";
  for (const leakcheck::Reading& r : a.watched) {
    os << separator << r.name << " " << r.value;
    separator = ", ";
  }
  for (size_t i = 0; i < a.extras.size() && i < Extras().size(); ++i)
    os << separator << Extras()[i].name << " " << a.extras[i];
  return os << "}";
}

}  // namespace

SweepCounter::SweepCounter(const char* name, std::function<long()> read) {
  Extras().push_back({name, std::move(read)});
}
// Removes the newest entry, whichever guard added it, so guards must go in the reverse order of
// their making.
SweepCounter::~SweepCounter() { Extras().pop_back(); }

// Covers a scenario that leaves early while armed, so the pending failure cannot strike later
// code.
Injection::~Injection() {
  if (armed_) Disarm();
}

void Injection::Arm() {
  armed_ = true;
  seam::FailAt(k_);
}

bool Injection::Disarm() {
  // seam::Disarm stands first so that it runs even when injected_ is already true; a hit from an
  // earlier Arm is kept.
  if (armed_) injected_ = seam::Disarm() || injected_;
  armed_ = false;
  return injected_;
}

long Sweep(const char* scenario, const std::function<void(Injection&)>& run) {
  long survived = 0;
  for (long k = 1; k <= kMostRuns; ++k) {
    const Accounts before = Accounts::Now();
    bool injected;
    {
      SCOPED_TRACE(testing::Message() << scenario << ", allocation " << k << " failing");
      Injection fault(k);
      run(fault);
      // Needed even if the scenario has disarmed: injected_ is only updated here. A second call
      // changes nothing.
      fault.Disarm();
      injected = fault.Injected();
      const Accounts after = Accounts::Now();
      EXPECT_EQ(before, after) << "something leaked or was released twice";
      if (testing::Test::HasFailure()) break;
    }
    // A scenario with three allocations fails at k = 1, 2 and 3; k = 4 injects nothing, so
    // survived ends at 3.
    if (!injected) break;
    ++survived;
  }
  EXPECT_GT(survived, 0) << scenario << ": no allocation was ever made";
  std::printf("[ SWEEP    ] %s: %ld injection points survived\n", scenario, survived);
  std::fflush(stdout);
  figures::Add("injection points survived", scenario, survived);
  return survived;
}

}  // namespace seam
