// A client process that dies with asynchronous requests outstanding: the
// simulator's calls back to it fail, the surrogate goes on serving a client
// that lives, and once every client is gone nothing is left running.
//
// The two clients are this program again, each running one of the DISABLED_
// tests below on its own; the test in the middle orchestrates them through
// named events.
#include <cstdio>
#include <string>
#include <vector>

#include "com/ScopedBstr.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeCallback.h"
#include "tests/remote/RemoteSupport.h"
#include "tests/remote/SurrogateProcess.h"

namespace {

const wchar_t kReady[] = L"Local\\kelvane-remote-survivor-ready";
const wchar_t kHolderReady[] = L"Local\\kelvane-remote-holder-ready";
const wchar_t kHolderGo[] = L"Local\\kelvane-remote-holder-go";
const wchar_t kBlocked[] = L"Local\\kelvane-remote-callback-blocked";
const wchar_t kUnblock[] = L"Local\\kelvane-remote-callback-unblock";
const wchar_t kGo[] = L"Local\\kelvane-remote-survivor-go";

ScopedHandle StartClient(const wchar_t* test) {
  return StartChild(QuotedSelf() + L" --gtest_also_run_disabled_tests --gtest_filter=ClientDeath.DISABLED_" +
                        test,
                    ChildHandles::kItsOwn);
}

// The named events a test meets a client it started on: the client sets
// `signal` (it is ready, or blocked), the test sets `answer` (go on).
struct Meeting {
  Meeting(const wchar_t* signalName, const wchar_t* answerName)
      : signal(CreateEventW(nullptr, TRUE, FALSE, signalName)),
        answer(CreateEventW(nullptr, TRUE, FALSE, answerName)) {}
  ScopedHandle signal, answer;
};

// Starts the client that runs `test`, and waits until it has set the
// meeting's signal.
testing::AssertionResult StartAndMeet(const wchar_t* test, const Meeting& meeting,
                                      ScopedHandle* client) {
  *client = StartClient(test);
  if (!*client) return testing::AssertionFailure() << "the client did not start";
  if (WaitForSingleObject(meeting.signal.Get(), kWaitMs) != WAIT_OBJECT_0)
    return testing::AssertionFailure() << "the client did not signal";
  return testing::AssertionSuccess();
}

// A started client's exit code once it has ended, or STILL_ACTIVE when it
// has not within kWaitMs.
DWORD ExitCodeOf(const ScopedHandle& client) {
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(client.Get(), kWaitMs) == WAIT_OBJECT_0)
    GetExitCodeProcess(client.Get(), &code);
  return code;
}

// A client's start: the object made, then the orchestrating test told so
// through `ready`, and its word awaited on `go`; null if any step failed.
ComPtr<IKelvane> ReadyThenWait(const wchar_t* readyName, const wchar_t* goName, DWORD ms) {
  ScopedHandle ready(OpenEventW(EVENT_MODIFY_STATE, FALSE, readyName));
  ScopedHandle go(OpenEventW(SYNCHRONIZE, FALSE, goName));
  EXPECT_TRUE(ready && go);
  ComPtr<IKelvane> kelvane = AxesKelvane(CLSCTX_LOCAL_SERVER);
  if (!ready || !go || !kelvane) return ComPtr<IKelvane>();
  SetEvent(ready.Get());
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(go.Get(), ms));
  return kelvane;
}

// The client that dies: twenty requests in flight, then its process ends
// without releasing anything.
TEST(ClientDeath, DISABLED_Dies) {
  ComApartment mta(COINIT_MULTITHREADED);
  ComPtr<IKelvane> kelvane = AxesKelvane(CLSCTX_LOCAL_SERVER);
  ASSERT_TRUE(kelvane);
  ComPtr<FakeCallback> callback = FakeCallback::Make();
  for (unsigned long i = 0; i < 20; ++i) {
    TavInParams rip = callback->Request(Async, i);
    TavRetrievalParams retrieval = {};
    retrieval.noOfElts = -2;
    IEnumTypeNames* none = nullptr;
    ASSERT_EQ(S_OK, kelvane->GetAllTypeNames(&rip, &retrieval, &none));
  }
  TerminateProcess(GetCurrentProcess(), 3);
}

// The client that lives on: it holds its object while the other dies, then
// every request still works.
TEST(ClientDeath, DISABLED_Survives) {
  ComApartment mta(COINIT_MULTITHREADED);
  ComPtr<IKelvane> kelvane = ReadyThenWait(kReady, kGo, kWaitMs);
  ASSERT_TRUE(kelvane);
  long count = -1;
  EXPECT_EQ(S_OK, kelvane->GetNoOfTypes(nullptr, &count));
  EXPECT_EQ(35, count);
  ComPtr<FakeCallback> callback = FakeCallback::Make();
  TavInParams rip = callback->Request(Async, 8);
  EXPECT_EQ(S_OK, kelvane->GetNoOfTypes(&rip, &count));
  ASSERT_TRUE(callback->WaitForCalls(1, kWaitMs, FakeWait::kBlocked)) << "the worker stopped serving";
  EXPECT_EQ(L"35", callback->Last().text);
  if (::testing::Test::HasFailure()) TerminateProcess(GetCurrentProcess(), 1);
}

TEST(ClientDeath, TheSurrogateServesTheOthersAndEndsWithTheLastClient) {
  ASSERT_TRUE(NoSurrogateWithin(kWaitMs));
  const Meeting meeting(kReady, kGo);
  ScopedHandle survivor;
  ASSERT_TRUE(StartAndMeet(L"Survives", meeting, &survivor));

  ScopedHandle dying = StartClient(L"Dies");
  ASSERT_TRUE(dying);
  EXPECT_EQ(3u, ExitCodeOf(dying)) << "the dying client did not get its requests accepted";
  EXPECT_EQ(1u, SurrogateProcesses().size());

  SetEvent(meeting.answer.Get());
  EXPECT_EQ(0u, ExitCodeOf(survivor)) << "the surviving client's requests failed";
  EXPECT_TRUE(NoSurrogateWithin(kWaitMs)) << "the dead client's objects keep the surrogate";
  for (DWORD id : SurrogateProcesses()) KillProcess(id);
}

// A client that dies holding its object, having asked nothing.
TEST(ClientDeath, DISABLED_DiesHolding) {
  ComApartment mta(COINIT_MULTITHREADED);
  ComPtr<IKelvane> kelvane = AxesKelvane(CLSCTX_LOCAL_SERVER);
  ASSERT_TRUE(kelvane);
  TerminateProcess(GetCurrentProcess(), 3);
}

// A client that takes only the class object, and dies holding it.
TEST(ClientDeath, DISABLED_DiesHoldingTheClassObject) {
  ComApartment mta(COINIT_MULTITHREADED);
  ComPtr<IClassFactory> factory;
  HRESULT hr = E_FAIL;
  for (int attempt = 0; attempt < 20; ++attempt) {
    hr = CoGetClassObject(CLSID_Kelvane, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                          factory.ReceiveVoid());
    if (hr != HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)) break;
    Sleep(250);
  }
  ASSERT_EQ(S_OK, hr);
  TerminateProcess(GetCurrentProcess(), 3);
}

// A client that holds its object until told to end.
TEST(ClientDeath, DISABLED_Holds) {
  ComApartment mta(COINIT_MULTITHREADED);
  ComPtr<IKelvane> kelvane = ReadyThenWait(kHolderReady, kHolderGo, 60000);
  ASSERT_TRUE(kelvane);
  if (::testing::Test::HasFailure()) TerminateProcess(GetCurrentProcess(), 1);
}

// More clients come and die than any fixed list of them would hold: the
// surrogate drops each one that has ended, and once the last living client
// has gone it ends too, though every dead one's object is still there.
TEST(ClientDeath, ManyDeadClientsDoNotKeepTheSurrogate) {
  ASSERT_TRUE(NoSurrogateWithin(kWaitMs));
  const Meeting meeting(kHolderReady, kHolderGo);
  ScopedHandle holder;
  ASSERT_TRUE(StartAndMeet(L"Holds", meeting, &holder));
  const std::vector<DWORD> serving = SurrogateProcesses();
  ASSERT_EQ(1u, serving.size());

  constexpr int kDead = 70, kAtOnce = 7;
  int died = 0;
  for (int started = 0; started < kDead; started += kAtOnce) {
    ScopedHandle batch[kAtOnce];
    for (ScopedHandle& client : batch) client = StartClient(L"DiesHolding");
    for (ScopedHandle& client : batch) {
      ASSERT_TRUE(client);
      const DWORD code = ExitCodeOf(client);
      ASSERT_NE(STILL_ACTIVE, code);
      if (code == 3) ++died;
    }
  }
  EXPECT_EQ(kDead, died) << "clients that did not get their object";
  EXPECT_EQ(serving, SurrogateProcesses()) << "one surrogate served them all";

  SetEvent(meeting.answer.Get());
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(holder.Get(), kWaitMs));
  const ULONGLONG gone = GetTickCount64();
  EXPECT_TRUE(NoSurrogateWithin(kWaitMs)) << "dead clients keep the surrogate";
  std::printf("surrogate ended %llu ms after the last living client of %d\n",
              static_cast<unsigned long long>(GetTickCount64() - gone), kDead + 1);
  for (DWORD id : SurrogateProcesses()) KillProcess(id);
}

// A client that took only the class object and died: taking it is no call,
// so the surrogate cannot know its holder, and ends a while after.
TEST(ClientDeath, ADeadClientsClassObjectDoesNotKeepTheSurrogate) {
  ASSERT_TRUE(NoSurrogateWithin(kWaitMs));
  ScopedHandle client = StartClient(L"DiesHoldingTheClassObject");
  ASSERT_TRUE(client);
  EXPECT_EQ(3u, ExitCodeOf(client)) << "the client did not get the class object";
  EXPECT_TRUE(NoSurrogateWithin(20000)) << "a dead client's class object keeps the surrogate";
  for (DWORD id : SurrogateProcesses()) KillProcess(id);
}

// A client whose callback blocks until it is told to go on.
TEST(ClientDeath, DISABLED_BlocksInItsCallback) {
  ComApartment mta(COINIT_MULTITHREADED);
  ScopedHandle blocked(OpenEventW(EVENT_MODIFY_STATE, FALSE, kBlocked));
  ScopedHandle unblock(OpenEventW(SYNCHRONIZE, FALSE, kUnblock));
  ASSERT_TRUE(blocked && unblock);
  ComPtr<IKelvane> kelvane = AxesKelvane(CLSCTX_LOCAL_SERVER);
  ASSERT_TRUE(kelvane);
  ComPtr<FakeCallback> callback = FakeCallback::Make();
  callback->hook = [&] {
    SetEvent(blocked.Get());
    WaitForSingleObject(unblock.Get(), 60000);
  };
  TavInParams rip = callback->Request(Async, 1);
  long count = -1;
  ASSERT_EQ(S_OK, kelvane->GetNoOfTypes(&rip, &count));
  ASSERT_TRUE(callback->WaitForCalls(1, 60000, FakeWait::kBlocked));
  if (::testing::Test::HasFailure()) TerminateProcess(GetCurrentProcess(), 1);
}

// One client's callback that blocks delays no other client's answers: each
// client has a worker of its own in the surrogate.
TEST(ClientDeath, ABlockingCallbackDelaysNoOtherClient) {
  ComApartment mta(COINIT_MULTITHREADED);
  ASSERT_TRUE(NoSurrogateWithin(kWaitMs));
  const Meeting meeting(kBlocked, kUnblock);
  ScopedHandle blocker;
  ASSERT_TRUE(StartAndMeet(L"BlocksInItsCallback", meeting, &blocker));

  {
    ComPtr<IKelvane> kelvane = AxesKelvane(CLSCTX_LOCAL_SERVER);
    ASSERT_TRUE(kelvane);
    ComPtr<FakeCallback> callback = FakeCallback::Make();
    TavInParams rip = callback->Request(Async, 2);
    long count = -1;
    const ULONGLONG asked = GetTickCount64();
    ASSERT_EQ(S_OK, kelvane->GetNoOfTypes(&rip, &count));
    EXPECT_TRUE(callback->WaitForCalls(1, 5000, FakeWait::kBlocked))
        << "the other client's blocked callback holds this one's answer";
    std::printf("answered in %llu ms while another client's callback blocks\n",
                static_cast<unsigned long long>(GetTickCount64() - asked));
    SetEvent(meeting.answer.Get());
  }
  EXPECT_EQ(0u, ExitCodeOf(blocker)) << "the blocking client's own request was lost";
  EXPECT_TRUE(NoSurrogateWithin(kWaitMs));
  for (DWORD id : SurrogateProcesses()) KillProcess(id);
}

}  // namespace
