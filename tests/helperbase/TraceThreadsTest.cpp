// Many threads recording failures on one object: every read shows a head
// with its own location entry, never another writer's entry between them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <thread>
#include <vector>

#include "com/ScopedBstr.h"
#include "tests/helperbase/TestHelper.h"
#include "tests/support/AllocSeam.h"

namespace {

// "m<n>:KelvaneImpl[<n>]; " with the same n twice.
bool WellFormed(const wchar_t* trace) {
  if (!trace) return false;
  int head = -1, line = -1, consumed = 0;
  if (swscanf(trace, L"m%d:KelvaneImpl[%d]; %n", &head, &line, &consumed) != 2) return false;
  return head == line && trace[consumed] == L'\0';
}

TEST(TraceThreadsTest, HeadsAndLocationsNeverInterleave) {
  const long live = seam::LiveBstrs();
  TestHelper* object = nullptr;
  ASSERT_EQ(S_OK, TestHelper::CreateInstance(&object));
  object->AddRef();

  constexpr int kWriters = 8, kReaders = 4, kRounds = 2000;
  std::atomic<int> malformed{0}, reads{0}, readersStarted{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  // The writers start once every reader runs, so that the reads overlap the
  // writes even on a loaded machine, where a reader may otherwise get its
  // first turn only after the writers are done.
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([object, w, &readersStarted] {
      while (readersStarted.load() < kReaders) std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) {
        const int n = w * kRounds + i + 1;
        wchar_t message[16];
        std::swprintf(message, 16, L"m%d", n);
        object->RecordError(E_FAIL, "KelvaneImpl", n, message);
      }
    });
  }
  for (int r = 0; r < kReaders; ++r) {
    threads.emplace_back([&] {
      ++readersStarted;
      do {
        ScopedBstr trace;
        object->GetLastErrorInfo(trace.Receive());
        if (trace && !WellFormed(trace.Get())) ++malformed;
        ++reads;
      } while (!done.load());
    });
  }
  for (int w = 0; w < kWriters; ++w) threads[w].join();
  done.store(true);
  for (size_t t = kWriters; t < threads.size(); ++t) threads[t].join();

  EXPECT_EQ(0, malformed.load());
  EXPECT_GT(reads.load(), 0);
  ScopedBstr last;
  object->GetLastErrorInfo(last.Receive());
  EXPECT_TRUE(WellFormed(last.Get()));
  last.Reset();
  object->Release();
  EXPECT_EQ(live, seam::LiveBstrs());
}

}  // namespace
