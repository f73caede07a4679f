// A client process that dies with asynchronous requests outstanding: the
// simulator's calls back to it fail, the surrogate goes on serving a client
// that lives, and once every client is gone nothing is left running.
//
// The two clients are this program again, each running one of the DISABLED_
// tests below on its own; the test in the middle orchestrates them through
// named events.
#include <string>

#include "com/ScopedBstr.h"
#include "tests/support/FakeCallback.h"
#include "tests/remote/RemoteSupport.h"
#include "tests/remote/SurrogateProcess.h"

namespace {

const wchar_t kReady[] = L"Local\\kelvane-remote-survivor-ready";
const wchar_t kGo[] = L"Local\\kelvane-remote-survivor-go";

ScopedHandle StartClient(const wchar_t* test) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = std::wstring(L"\"") + self +
                         L"\" --gtest_also_run_disabled_tests --gtest_filter=ClientDeath.DISABLED_" + test;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return ScopedHandle();
  }
  ScopedHandle thread(info.hThread);
  return ScopedHandle(info.hProcess);
}

ComPtr<IKelvane> RemoteAxes() {
  ComPtr<IKelvane> kelvane = CreateKelvane(CLSCTX_LOCAL_SERVER);
  if (!kelvane) return kelvane;
  ScopedBstr url;
  url.Assign(L"/demo/CONFIG/Axes");
  EXPECT_EQ(S_OK, kelvane->Init(url.Get()));
  return kelvane;
}

// The client that dies: twenty requests in flight, then its process ends
// without releasing anything.
TEST(ClientDeath, DISABLED_Dies) {
  ComApartment mta(COINIT_MULTITHREADED);
  ComPtr<IKelvane> kelvane = RemoteAxes();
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
  ScopedHandle ready(OpenEventW(EVENT_MODIFY_STATE, FALSE, kReady));
  ScopedHandle go(OpenEventW(SYNCHRONIZE, FALSE, kGo));
  ASSERT_TRUE(ready && go);
  ComPtr<IKelvane> kelvane = RemoteAxes();
  ASSERT_TRUE(kelvane);
  SetEvent(ready.Get());
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(go.Get(), kWaitMs));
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
  ScopedHandle ready(CreateEventW(nullptr, TRUE, FALSE, kReady));
  ScopedHandle go(CreateEventW(nullptr, TRUE, FALSE, kGo));
  ScopedHandle survivor = StartClient(L"Survives");
  ASSERT_TRUE(survivor);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready.Get(), kWaitMs));

  ScopedHandle dying = StartClient(L"Dies");
  ASSERT_TRUE(dying);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(dying.Get(), kWaitMs));
  DWORD code = 0;
  GetExitCodeProcess(dying.Get(), &code);
  EXPECT_EQ(3u, code) << "the dying client did not get its requests accepted";
  EXPECT_EQ(1u, SurrogateProcesses().size());

  SetEvent(go.Get());
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(survivor.Get(), kWaitMs));
  GetExitCodeProcess(survivor.Get(), &code);
  EXPECT_EQ(0u, code) << "the surviving client's requests failed";
  EXPECT_TRUE(NoSurrogateWithin(kWaitMs)) << "the dead client's objects keep the surrogate";
  for (DWORD id : SurrogateProcesses()) KillProcess(id);
}

}  // namespace
