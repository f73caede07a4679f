// Which errors a file operation waits out, and that it stops as soon as the
// answer is anything else.
#include <gtest/gtest.h>

#include <vector>

#include "simulator/BusyRetry.h"
#include "tests/simulator/SimFixture.h"

namespace {

// Feeds RetryWhileBusy scripted answers and counts the attempts: sharing violation, lock violation
// and access denied bring another attempt, while the other codes tried, successes and failures
// alike, are returned at once.
TEST(BusyRetry, TriesAgainOnlyWhileTheFileIsBusy) {
  const HRESULT kSharing = HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
  const HRESULT kLock = HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION);
  const HRESULT kAccess = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  const HRESULT kMissing = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  struct Case {
    std::vector<HRESULT> answers;  // what the attempts answer, in turn
    HRESULT result;
    size_t attempts;
  };
  const Case cases[] = {
      {{S_OK}, S_OK, 1},
      {{kSharing, kLock, kAccess, S_OK}, S_OK, 4},
      {{kSharing, kMissing, S_OK}, kMissing, 2},
      {{E_OUTOFMEMORY, S_OK}, E_OUTOFMEMORY, 1},
      {{kAccess, kAccess, HRESULT_FROM_WIN32(ERROR_DISK_FULL)}, HRESULT_FROM_WIN32(ERROR_DISK_FULL), 3},
  };
  for (const Case& c : cases) {
    size_t attempts = 0;
    // Answers after the stopping one show an attempt too many. With sharing violation, file not
    // found, S_OK, the second answer must come back after 2 attempts; a third would turn it into
    // S_OK.
    const HRESULT hr = RetryWhileBusy([&]() -> HRESULT { return c.answers[attempts++]; });
    EXPECT_EQ(Hex(hr), Hex(c.result));
    EXPECT_EQ(attempts, c.attempts);
  }
}

TEST(BusyRetry, TakesANamedCallableToo) {
  int attempts = 0;
  auto attempt = [&]() -> HRESULT {
    // Attempts 1 and 2 are busy and the third answers S_FALSE, which must come back as it is and
    // not as S_OK.
    return ++attempts < 3 ? HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) : S_FALSE;
  };
  EXPECT_EQ(Hex(S_FALSE), Hex(RetryWhileBusy(attempt)));
  EXPECT_EQ(3, attempts);
  const auto& named = attempt;
  // The counter runs on from 3, so this single attempt makes it 4 and succeeds at once. It also
  // shows that a const callable is accepted.
  EXPECT_EQ(Hex(S_FALSE), Hex(RetryWhileBusy(named)));
  EXPECT_EQ(4, attempts);
}

}  // namespace
