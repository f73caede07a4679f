#include "tests/reliability/Sweep.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "com/ComModule.h"
#include "tests/reliability/Figures.h"
#include "tests/reliability/ObjectCensus.h"
#include "tests/support/AllocSeam.h"

namespace rel {
namespace {

constexpr long kMostRuns = 200000;  // a scenario that never ends is a fault

struct Accounts {
  long bstrs, locks, kelvanes, aggregates, enumerators, classObjects;

  static Accounts Now() {
    return {seam::LiveBstrs(),
            _Module.GetLockCount(),
            census::Live(census::Kind::kKelvane),
            census::Live(census::Kind::kAggregate),
            census::Live(census::Kind::kEnumerator),
            census::Live(census::Kind::kClassObject)};
  }
  bool operator==(const Accounts& o) const {
    return bstrs == o.bstrs && locks == o.locks && kelvanes == o.kelvanes &&
           aggregates == o.aggregates && enumerators == o.enumerators &&
           classObjects == o.classObjects;
  }
};

std::ostream& operator<<(std::ostream& os, const Accounts& a) {
  return os << "{live BSTRs " << a.bstrs << ", module locks " << a.locks << ", Kelvane objects "
            << a.kelvanes << ", aggregates " << a.aggregates << ", enumerators " << a.enumerators
            << ", class objects " << a.classObjects << "}";
}

}  // namespace

Injection::~Injection() {
  if (armed_) Disarm();
}

void Injection::Arm() {
  armed_ = true;
  seam::FailAt(k_);
}

bool Injection::Disarm() {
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
      fault.Disarm();
      injected = fault.Injected();
      const Accounts after = Accounts::Now();
      EXPECT_EQ(before, after) << "something leaked or was released twice";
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
