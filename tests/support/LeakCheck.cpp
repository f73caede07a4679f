#include "tests/support/LeakCheck.h"

#include <cstdio>

#include "com/ComModule.h"
#include "tests/support/AllocSeam.h"

namespace leakcheck {
namespace {

bool g_leaked = false;

class Listener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    bstrs_ = seam::LiveBstrs();
    locks_ = _Module.GetLockCount();
  }
  void OnTestEnd(const testing::TestInfo& info) override {
    const long bstrs = seam::LiveBstrs() - bstrs_;
    const long locks = _Module.GetLockCount() - locks_;
    if (bstrs == 0 && locks == 0) return;
    g_leaked = true;
    std::printf("[  LEAKED  ] %s.%s: live BSTRs %+ld, module locks %+ld\n", info.test_suite_name(),
                info.name(), bstrs, locks);
    std::fflush(stdout);
  }
  long bstrs_ = 0;
  long locks_ = 0;
};

}  // namespace

void Install() { testing::UnitTest::GetInstance()->listeners().Append(new Listener); }
bool AnyLeaked() { return g_leaked; }

}  // namespace leakcheck
