// Init while other threads use the object: every request works with one
// connection from start to end, so every URL that reaches SendCommand is
// one that an Init was given, and the connection an Init swapped out lives
// until the last request that uses it returns. Nothing leaks.
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/domain/DomainTest.h"
#include "tests/support/AllocSeam.h"

namespace {

constexpr int kRequestThreads = 6;
constexpr int kRequestsPerThread = 3000;
constexpr int kRaceRounds = 150;

// COM for one thread, as long as it runs.
class MtaThread {
 public:
  MtaThread() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
  ~MtaThread() { CoUninitialize(); }
};

// What one thread saw; checked on the main thread.
struct Tally {
  int requests = 0, wrong = 0;
  HRESULT firstWrong = S_OK;
  void Count(HRESULT hr, HRESULT expected) {
    ++requests;
    if (hr != expected && wrong++ == 0) firstWrong = hr;
  }
};

// Each request reaches one of the two targets: the domain object, and the
// command service (with and without an argument text).
HRESULT OneRequest(IKelvane* kelvane, int i) {
  switch (i % 3) {
    case 0: {
      long count = 0;
      const HRESULT hr = kelvane->GetNoOfTypes(nullptr, &count);
      return hr == S_OK && count != 7 ? E_FAIL : hr;
    }
    case 1:
      return kelvane->Reset(nullptr);
    default:
      return kelvane->SaveAs(nullptr, MakeBstr(L"copy.cfg").Get());
  }
}

std::set<std::wstring> SentUrls(const FakeController& fake, size_t from) {
  std::set<std::wstring> urls;
  for (size_t i = from; i < fake.Sent().size(); ++i) urls.insert(fake.Sent()[i].url);
  return urls;
}

TEST(ReinitThreadsTest, RequestsWhileOneThreadSwitchesBetweenTwoDomains) {
  const long liveStrings = seam::LiveBstrs();
  {
    FakeController fake(COINIT_MULTITHREADED);
    ASSERT_TRUE(fake.Registered());
    fake.AnswerText(S_OK, L"7");
    ComPtr<IKelvane> kelvane = NewKelvane();
    ASSERT_EQ(S_OK, kelvane->Init(MakeBstr(L"/ctrl/CONFIG/one").Get()));

    std::atomic<bool> go{false};
    std::atomic<int> running{kRequestThreads};
    std::vector<Tally> tallies(kRequestThreads);
    std::vector<std::thread> threads;
    // Each URL is a string of its own, freed as soon as Init returns, as a
    // client's would be: a request still sending a freed URL shows.
    Tally inits;
    threads.emplace_back([&] {
      MtaThread com;
      while (!go) std::this_thread::yield();
      for (int i = 0; running > 0 || i < 100; ++i) {
        inits.Count(kelvane->Init(MakeBstr(i % 2 ? L"/ctrl/CONFIG/one" : L"/ctrl/CONFIG/two").Get()),
                    S_OK);
      }
    });
    for (int t = 0; t < kRequestThreads; ++t) {
      threads.emplace_back([&, t] {
        MtaThread com;
        while (!go) std::this_thread::yield();
        for (int i = 0; i < kRequestsPerThread; ++i) tallies[t].Count(OneRequest(kelvane.Get(), i), S_OK);
        --running;
      });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();

    for (int t = 0; t < kRequestThreads; ++t) {
      EXPECT_EQ(0, tallies[t].wrong) << "thread " << t << ": first 0x" << std::hex
                                     << tallies[t].firstWrong;
    }
    EXPECT_EQ(0, inits.wrong) << std::hex << inits.firstWrong;
    EXPECT_LT(100, inits.requests);  // the re-Inits ran beside the requests
    EXPECT_EQ(static_cast<size_t>(kRequestThreads * kRequestsPerThread), fake.Sent().size());
    const std::set<std::wstring> valid = {L"/ctrl/CONFIG/one", L"/ctrl/CONFIG/two"};
    for (const std::wstring& url : SentUrls(fake, 0)) EXPECT_EQ(1u, valid.count(url)) << url;
    // Re-initialising within one controller keeps the first binding.
    EXPECT_EQ(1, fake.Created(FakeKind::kDomainObject));
    EXPECT_EQ(1, fake.Created(FakeKind::kController));
    kelvane.Reset();
    EXPECT_EQ(0, fake.LiveObjects());
    EXPECT_EQ(0, fake.OverReleases());
  }
  EXPECT_EQ(liveStrings, seam::LiveBstrs());
}

// Two first Inits race on a new object while requests already run. Between
// two controllers one wins and the other is refused as a re-Init to a new
// controller; within one controller both succeed and one binding remains.
TEST(ReinitThreadsTest, TwoFirstInitsRaceWhileRequestsRun) {
  const struct {
    const char* what;
    const wchar_t* first;
    const wchar_t* second;
    bool sameController;
  } cases[] = {
      {"two controllers", L"/north/CONFIG/dom", L"/south/CONFIG/dom", false},
      {"two domains of one controller", L"/ctrl/CONFIG/one", L"/ctrl/CONFIG/two", true},
  };
  const long liveStrings = seam::LiveBstrs();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeController fake(COINIT_MULTITHREADED);
    ASSERT_TRUE(fake.Registered());
    fake.AnswerText(S_OK, L"7");
    int failures = 0;
    for (int round = 0; round < kRaceRounds && failures == 0; ++round) {
      const size_t sentBefore = fake.Sent().size();
      ComPtr<IKelvane> kelvane = NewKelvane();
      std::atomic<bool> go{false};
      std::atomic<int> initsLeft{2};
      HRESULT results[2] = {E_PENDING, E_PENDING};
      std::vector<Tally> tallies(2);
      std::vector<std::thread> threads;
      const wchar_t* urls[2] = {c.first, c.second};
      for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
          MtaThread com;
          while (!go) std::this_thread::yield();
          results[t] = kelvane->Init(MakeBstr(urls[t]).Get());
          --initsLeft;
        });
        threads.emplace_back([&, t] {
          MtaThread com;
          while (!go) std::this_thread::yield();
          // Before the first Init is done a request is refused; after it,
          // it is sent.
          for (int i = 0; initsLeft > 0 || i < 20; ++i) {
            long count = 0;
            const HRESULT hr = kelvane->GetNoOfTypes(nullptr, &count);
            tallies[t].Count(hr == E_ABORT ? S_OK : hr, S_OK);
          }
        });
      }
      go = true;
      for (std::thread& thread : threads) thread.join();

      std::set<std::wstring> allowed;
      if (c.sameController) {
        failures += results[0] != S_OK || results[1] != S_OK;
        allowed = {c.first, c.second};
      } else {
        const int winner = results[0] == S_OK ? 0 : 1;
        // (The loser's trace is not checked: refused requests write theirs.)
        failures += results[winner] != S_OK || results[1 - winner] != E_INVALIDARG;
        allowed = {urls[winner]};
      }
      for (const Tally& tally : tallies) failures += tally.wrong;
      for (const std::wstring& url : SentUrls(fake, sentBefore)) failures += allowed.count(url) == 0;
      failures += fake.Live(FakeKind::kDomainObject) != 1;  // the loser's connection is gone
      EXPECT_EQ(0, failures) << "round " << round << ": 0x" << std::hex << results[0] << ", 0x"
                             << results[1];
    }
    EXPECT_EQ(0, fake.LiveObjects());
    EXPECT_EQ(0, fake.OverReleases());
  }
  EXPECT_EQ(liveStrings, seam::LiveBstrs());
}

TEST(ReinitThreadsTest, ARequestNeverWaitsForAnotherThreadsErrorText) {
  // The trace's lock is held while the controller gives its error text. A
  // request on another thread that succeeds must not wait for that: the
  // controller may well be waiting for it.
  FakeController fake(COINIT_MULTITHREADED);
  ASSERT_TRUE(fake.Registered());
  fake.AnswerText(S_OK, L"7");
  ComPtr<IKelvane> kelvane = NewKelvane();
  ASSERT_EQ(S_OK, kelvane->Init(MakeBstr(L"/ctrl/CONFIG/dom").Get()));
  std::atomic<bool> answered{false};
  bool answeredInTime = false;
  std::thread other;
  fake.sendResult = E_ACCESSDENIED;
  fake.errorText = L"Refused. ";
  fake.whileGivingErrorText = [&] {
    fake.sendResult = S_OK;  // before the thread starts: it sees it
    other = std::thread([&] {
      MtaThread com;
      long count = 0;
      if (kelvane->GetNoOfTypes(nullptr, &count) == S_OK && count == 7) answered = true;
    });
    for (int waited = 0; !answered && waited < 2000; waited += 5) Sleep(5);
    answeredInTime = answered;
  };
  EXPECT_EQ(E_ACCESSDENIED, kelvane->Reset(nullptr));
  other.join();
  EXPECT_TRUE(answeredInTime);
  EXPECT_EQ(L"Refused. KelvaneImpl[429]; ", TraceText(kelvane.Get()));
  kelvane.Reset();
  EXPECT_EQ(0, fake.LiveObjects());
}

}  // namespace
