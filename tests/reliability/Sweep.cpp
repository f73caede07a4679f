/*
 * Runs a scenario again and again, failing its first allocation in run 1, the second in run 2 and
 * so on, until a run ends without an injected failure, a check fails or the limit is reached.
 * Accounts taken before and after a run must match, so a run has to release all it acquired. The
 * run arms and disarms its Injection; Sweep disarms once more before reading the result. A
 * SweepCounter adds a caller's own count to the accounts while it lives.
 */
#include "tests/reliability/Sweep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "com/ComModule.h"
#include "tests/reliability/Figures.h"
#include "tests/reliability/ObjectCensus.h"
#include "tests/support/AllocSeam.h"

namespace rel {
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
  long bstrs, locks, kelvanes, aggregates, enumerators, classObjects;
  std::vector<long> extras;

  static Accounts Now() {
    Accounts a{seam::LiveBstrs(),
               _Module.GetLockCount(),
               census::Live(census::Kind::kKelvane),
               census::Live(census::Kind::kAggregate),
               census::Live(census::Kind::kEnumerator),
               census::Live(census::Kind::kClassObject),
               {}};
    for (const Extra& e : Extras()) a.extras.push_back(e.read());
    return a;
  }
  bool operator==(const Accounts& o) const {
    return bstrs == o.bstrs && locks == o.locks && kelvanes == o.kelvanes &&
           aggregates == o.aggregates && enumerators == o.enumerators &&
           classObjects == o.classObjects && extras == o.extras;
  }
};

std::ostream& operator<<(std::ostream& os, const Accounts& a) {
  os << "{live BSTRs " << a.bstrs << ", module locks " << a.locks << ", Kelvane objects "
     << a.kelvanes << ", aggregates " << a.aggregates << ", enumerators " << a.enumerators
     << ", class objects " << a.classObjects;
  for (size_t i = 0; i < a.extras.size() && i < Extras().size(); ++i)
    os << ", " << Extras()[i].name << " " << a.extras[i];
  return os << "}";
}

}  // namespace

SweepCounter::SweepCounter(const char* name, std::function<long()> read) {
  Extras().push_back({name, std::move(read)});
}
// Removes the newest entry, whichever counter is destroyed, so counters must go in reverse order
// of their creation.
SweepCounter::~SweepCounter() { Extras().pop_back(); }

Injection::~Injection() {
  if (armed_) Disarm();
}

void Injection::Arm() {
  armed_ = true;
  seam::FailAt(k_);
}

bool Injection::Disarm() {
  // The seam is asked first, so it is disarmed even when an earlier armed stretch of this run
  // already had its failure; that earlier true is kept.
  if (armed_) injected_ = seam::Disarm() || injected_;
  armed_ = false;
  return injected_;
}

long Sweep(const char* scenario, const std::function<void(Injection&)>& run) {
  long survived = 0;
  // With three allocations, runs 1 to 3 are injected and run 4 is not, so survived ends at 3.
  for (long k = 1; k <= kMostRuns; ++k) {
    const Accounts before = Accounts::Now();
    bool injected;
    {
      SCOPED_TRACE(testing::Message() << scenario << ", allocation " << k << " failing");
      Injection fault(k);
      run(fault);
      fault.Disarm();
      injected = fault.Injected();
      const Accounts after = Accounts::Now();
      EXPECT_EQ(before, after) << "something leaked or was released twice";
      // Breaks before survived is raised, so the failing run is not counted. HasFailure also sees
      // failures from before the sweep.
      if (testing::Test::HasFailure()) break;
    }
    if (!injected) break;
    ++survived;
  }
  EXPECT_GT(survived, 0) << scenario << ": no allocation was ever made";
  std::printf("[ SWEEP    ] %s: %ld injection points survived\n", scenario, survived);
  std::fflush(stdout);
  figures::Add("injection points survived", scenario, survived);
  return survived;
}

}  // namespace rel
