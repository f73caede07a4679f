#include "tests/support/LeakCheck.h"

#include <cstdio>
#include <string>
#include <vector>

#include "com/ComModule.h"
#include "tests/support/AllocSeam.h"

namespace leakcheck {
namespace {

bool g_leaked = false;

struct ExtraCounter {
  const char* name;
  Counter read;
  long atStart;
};
std::vector<ExtraCounter>& Extras() {
  static std::vector<ExtraCounter> extras;
  return extras;
}

class Listener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    bstrs_ = seam::LiveBstrs();
    locks_ = _Module.GetLockCount();
    for (ExtraCounter& c : Extras()) c.atStart = c.read();
  }
  void OnTestEnd(const testing::TestInfo& info) override {
    const long bstrs = seam::LiveBstrs() - bstrs_;
    const long locks = _Module.GetLockCount() - locks_;
    std::string extra;
    for (const ExtraCounter& c : Extras()) {
      const long delta = c.read() - c.atStart;
      if (delta == 0) continue;
      char part[96];
      std::snprintf(part, sizeof part, ", %s %+ld", c.name, delta);
      extra += part;
    }
    if (bstrs == 0 && locks == 0 && extra.empty()) return;
    g_leaked = true;
    std::printf("[  LEAKED  ] %s.%s: live BSTRs %+ld, module locks %+ld%s\n",
                info.test_suite_name(), info.name(), bstrs, locks, extra.c_str());
    std::fflush(stdout);
  }
  long bstrs_ = 0;
  long locks_ = 0;
};

}  // namespace

void Install() { testing::UnitTest::GetInstance()->listeners().Append(new Listener); }
bool AnyLeaked() { return g_leaked; }
void AddCounter(const char* name, Counter read) { Extras().push_back({name, read, 0}); }

}  // namespace leakcheck
