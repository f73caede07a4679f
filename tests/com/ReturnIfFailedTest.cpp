// RETURN_IF_FAILED passes a failure up at once, lets a success (S_FALSE
// too) go on, and evaluates its expression once.
#include <gtest/gtest.h>

#include "com/ReturnIfFailed.h"

namespace {

HRESULT Counted(HRESULT answer, int* calls) {
  ++*calls;
  return answer;
}

// S_OK past the check when `first` succeeds; the failure otherwise.
HRESULT Chain(HRESULT first, int* calls, bool* reachedEnd) {
  RETURN_IF_FAILED(Counted(first, calls));
  *reachedEnd = true;
  return S_OK;
}

TEST(ReturnIfFailedTest, PassesFailuresUpAndLetsSuccessesOn) {
  const struct {
    HRESULT first;
    HRESULT expected;
    bool reachesEnd;
  } rows[] = {
      {S_OK, S_OK, true},
      {S_FALSE, S_OK, true},
      {E_OUTOFMEMORY, E_OUTOFMEMORY, false},
      {HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.first);
    int calls = 0;
    bool reachedEnd = false;
    EXPECT_EQ(row.expected, Chain(row.first, &calls, &reachedEnd));
    EXPECT_EQ(1, calls);
    EXPECT_EQ(row.reachesEnd, reachedEnd);
  }
}

}  // namespace
