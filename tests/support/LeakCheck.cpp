/*
 * Takes a snapshot of the watched counts as each test starts and compares it with another as the
 * test ends. A difference is printed and sets g_leaked, which stays set for AnyLeaked; the test's
 * own result is left alone. googletest builds and destroys the fixture between the two events, so
 * what its destructor releases is no leak.
 */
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
};
std::vector<ExtraCounter>& Extras() {
  static std::vector<ExtraCounter> extras;
  return extras;
}

class Listener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { atStart_ = ReadAll(); }
  void OnTestEnd(const testing::TestInfo& info) override {
    const std::vector<Reading> now = ReadAll();
    // ReadAll fixes the places: strings at 0, locks at 1, added counters from 2. A fall is
    // reported too: 3 at the start and 2 at the end gives -1.
    const long bstrs = now[0].value - atStart_[0].value;
    const long locks = now[1].value - atStart_[1].value;
    std::string extra;
    for (size_t i = 2; i < now.size() && i < atStart_.size(); ++i) {
      const long delta = now[i].value - atStart_[i].value;
      if (delta == 0) continue;
      char part[96];
      std::snprintf(part, sizeof part, ", %s %+ld", now[i].name, delta);
      extra += part;
    }
    if (bstrs == 0 && locks == 0 && extra.empty()) return;
    g_leaked = true;
    std::printf("[  LEAKED  ] %s.%s: live BSTRs %+ld, module locks %+ld%s\n",
                info.test_suite_name(), info.name(), bstrs, locks, extra.c_str());
    std::fflush(stdout);
  }
  std::vector<Reading> atStart_;
};

}  // namespace

// The listener list owns the listener and deletes it.
void Install() { testing::UnitTest::GetInstance()->listeners().Append(new Listener); }
bool AnyLeaked() { return g_leaked; }
void AddCounter(const char* name, Counter read) { Extras().push_back({name, read}); }

std::vector<Reading> ReadAll() {
  std::vector<Reading> all = {{"live BSTRs", seam::LiveBstrs()},
                              {"module locks", g_module.GetLockCount()}};
  for (const ExtraCounter& c : Extras()) all.push_back({c.name, c.read()});
  return all;
}

}  // namespace leakcheck
