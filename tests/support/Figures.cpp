/*
 * Sums named counts into groups while the tests run and prints one line per group at the end. Add
 * merges a count into a table guarded by one mutex, and a global test environment reads that table
 * in its TearDown, after the last test.
 */
#include "tests/support/Figures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace figures {
namespace {

std::mutex g_mutex;
// group -> (item, count) in the order they came
std::map<std::string, std::vector<std::pair<std::string, long long>>>& Table() {
  static std::map<std::string, std::vector<std::pair<std::string, long long>>> table;
  return table;
}

class Report : public testing::Environment {
 public:
  void TearDown() override {
    std::lock_guard<std::mutex> hold(g_mutex);
    for (const auto& group : Table()) {
      long long total = 0;
      std::string items;
      for (const auto& item : group.second) {
        total += item.second;
        items += (items.empty() ? "" : ", ") + item.first + " " + std::to_string(item.second);
      }
      std::printf("[ FIGURES  ] %s: %lld (%s)\n", group.first.c_str(), total, items.c_str());
    }
    std::fflush(stdout);
  }
};

// googletest takes ownership of the environment and deletes it.
testing::Environment* const g_report = testing::AddGlobalTestEnvironment(new Report);

}  // namespace

void Add(const std::string& group, const std::string& item, long long count) {
  std::lock_guard<std::mutex> hold(g_mutex);
  // A repeated item is summed in place: counts 5 and 3 leave one entry of 8.
  for (auto& entry : Table()[group]) {
    if (entry.first == item) {
      entry.second += count;
      return;
    }
  }
  Table()[group].push_back({item, count});
}

}  // namespace figures
