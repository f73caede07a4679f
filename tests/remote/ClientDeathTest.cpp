// A client process that dies with asynchronous requests outstanding: the
// simulator's calls back to it fail, the surrogate goes on serving a client
// that lives, and once every client is gone nothing is left running.
//
// The two clients are this program again, each running one of the DISABLED_
// tests below on its own; the test in the middle orchestrates them through
// named events.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "com/ScopedBstr.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeCallback.h"
#include "tests/remote/RemoteSupport.h"
#include "tests/remote/SurrogateProcess.h"
#include "tests/remote/UserStorage.h"

namespace {

const wchar_t kReady[] = L"Local\\kelvane-remote-survivor-ready";
const wchar_t kHolderReady[] = L"Local\\kelvane-remote-holder-ready";
const wchar_t kHolderGo[] = L"Local\\kelvane-remote-holder-go";
const wchar_t kBlocked[] = L"Local\\kelvane-remote-callback-blocked";
const wchar_t kUnblock[] = L"Local\\kelvane-remote-callback-unblock";
const wchar_t kGo[] = L"Local\\kelvane-remote-survivor-go";
const wchar_t kHandedReady[] = L"Local\\kelvane-remote-handed-ready";
const wchar_t kCreatorGo[] = L"Local\\kelvane-remote-creator-go";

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

// Where the creator leaves its object, marshaled for another process.
std::wstring HandedOverFile() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + L"kelvane-remote-handed-over.objref";
}

// The client that creates: its object marshaled into a file for another
// process (which never calls the class object), then, at the orchestrator's
// word, everything released and the process ended as a client ends.
TEST(ClientDeath, DISABLED_CreatesAndHandsOver) {
  ComApartment mta(COINIT_MULTITHREADED);
  ScopedHandle ready(OpenEventW(EVENT_MODIFY_STATE, FALSE, kHandedReady));
  ScopedHandle go(OpenEventW(SYNCHRONIZE, FALSE, kCreatorGo));
  ASSERT_TRUE(ready && go);
  ComPtr<IKelvane> kelvane = AxesKelvane(CLSCTX_LOCAL_SERVER);
  ASSERT_TRUE(kelvane);
  ComPtr<IStream> stream;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()));
  ASSERT_EQ(S_OK, CoMarshalInterface(stream.Get(), IID_IKelvane, kelvane.Get(), MSHCTX_LOCAL, nullptr,
                                     MSHLFLAGS_NORMAL));
  HGLOBAL memory = nullptr;
  ASSERT_EQ(S_OK, GetHGlobalFromStream(stream.Get(), &memory));
  ULARGE_INTEGER size = {};
  const LARGE_INTEGER start = {};
  ASSERT_EQ(S_OK, stream->Seek(start, STREAM_SEEK_CUR, &size));
  ScopedHandle file(CreateFileW(HandedOverFile().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(file);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file.Get(), GlobalLock(memory), size.LowPart, &written, nullptr));
  GlobalUnlock(memory);
  ASSERT_EQ(size.LowPart, written);
  file.Reset();
  SetEvent(ready.Get());
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(go.Get(), kWaitMs));
}

// The object the creator left in the file.
ComPtr<IKelvane> TakeHandedOver() {
  ComPtr<IKelvane> kelvane;
  ScopedHandle file(CreateFileW(HandedOverFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(file);
  if (!file) return kelvane;
  const DWORD size = GetFileSize(file.Get(), nullptr);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  EXPECT_TRUE(memory);
  if (!memory) return kelvane;
  DWORD read = 0;
  const BOOL got = ReadFile(file.Get(), GlobalLock(memory), size, &read, nullptr);
  GlobalUnlock(memory);
  ComPtr<IStream> stream;
  if (!got || read != size || FAILED(CreateStreamOnHGlobal(memory, TRUE, stream.Receive()))) {
    GlobalFree(memory);
    ADD_FAILURE() << "the handed-over object could not be read back";
    return kelvane;
  }
  EXPECT_EQ(S_OK, CoUnmarshalInterface(stream.Get(), IID_IKelvane, kelvane.ReceiveVoid()));
  return kelvane;
}

// A storage folder of the test's own, for the saves: read by the simulator
// when a controller opens, in a surrogate that a client of this process
// starts.
class StorageFolder {
 public:
  StorageFolder() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    m_folder = std::wstring(temp) + L"kelvane-handed-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(m_folder.c_str(), nullptr);
    CreateDirectoryW((m_folder + L"\\demo").c_str(), nullptr);
    m_setting = std::make_unique<UserStorageSetting>(m_folder);
  }
  ~StorageFolder() {
    m_setting.reset();
    for (const std::wstring& name : m_names) DeleteFileW(Saved(name).c_str());
    RemoveDirectoryW((m_folder + L"\\demo").c_str());
    RemoveDirectoryW(m_folder.c_str());
  }
  // A name to save as, remembered to be removed.
  const std::wstring& Name(int i) {
    m_names.push_back(L"handed" + std::to_wstring(i));
    return m_names.back();
  }
  // Whether `name` was saved: a file holding a domain.
  bool WasSaved(const std::wstring& name) const {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    return GetFileAttributesExW(Saved(name).c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow > 0;
  }

 private:
  std::wstring Saved(const std::wstring& name) const { return m_folder + L"\\demo\\" + name; }

  std::wstring m_folder;
  std::vector<std::wstring> m_names;
  std::unique_ptr<UserStorageSetting> m_setting;  // the surrogate reads no client's TAVSIM_STORAGE
};

// A client that got its object by marshaling from the one that created it
// is served after that creator has ended: every call answered for more than
// three seconds, every save it queued carried out. Before, the surrogate
// watched only the creator, and ended under this client about 1.7 s later.
TEST(ClientDeath, AClientHandedTheObjectIsServedAfterItsCreatorEnds) {
  ComApartment mta(COINIT_MULTITHREADED);
  ASSERT_TRUE(NoSurrogateWithin(kWaitMs));
  StorageFolder storage;
  const Meeting meeting(kHandedReady, kCreatorGo);
  ScopedHandle creator;
  ASSERT_TRUE(StartAndMeet(L"CreatesAndHandsOver", meeting, &creator));
  const std::vector<DWORD> serving = SurrogateProcesses();
  ASSERT_EQ(1u, serving.size());
  {
    ComPtr<IKelvane> kelvane = TakeHandedOver();
    ASSERT_TRUE(kelvane);
    long count = -1;
    ASSERT_EQ(S_OK, kelvane->GetNoOfTypes(nullptr, &count));
    EXPECT_EQ(35, count);

    SetEvent(meeting.answer.Get());
    EXPECT_EQ(0u, ExitCodeOf(creator)) << "the creator failed";
    const ULONGLONG ended = GetTickCount64();

    ComPtr<FakeCallback> callback = FakeCallback::Make();
    int asked = 0, answered = 0, offered = 0;
    std::vector<std::wstring> accepted;  // the names of the accepted saves, by request number
    const auto queueSave = [&] {
      const std::wstring name = storage.Name(++offered);
      TavInParams rip = callback->Request(Async, static_cast<unsigned long>(accepted.size()));
      ScopedBstr text;
      text.Assign(name.c_str());
      if (kelvane->SaveAs(&rip, text.Get()) == S_OK) accepted.push_back(name);
    };
    bool burst = false;
    while (GetTickCount64() - ended < 3500) {
      ++asked;
      count = -1;
      if (kelvane->GetNoOfTypes(nullptr, &count) == S_OK && count == 35) ++answered;
      if (asked % 5 == 0) queueSave();
      // A burst, queued a little before a surrogate that watched only the
      // creator ended (its linger and grace after the creator's end): it was
      // still at work on them when it went.
      if (!burst && GetTickCount64() - ended >= 1200) {
        burst = true;
        for (int i = 0; i < 200; ++i) queueSave();
      }
      Sleep(50);
    }
    const int acceptedCount = static_cast<int>(accepted.size());
    EXPECT_EQ(asked, answered) << "calls failed after the creator ended";
    EXPECT_EQ(offered, acceptedCount) << "saves refused after the creator ended";
    EXPECT_TRUE(callback->WaitForCalls(acceptedCount, kWaitMs, FakeWait::kBlocked));
    int carriedOut = 0;
    for (const CallbackResult& result : callback->Results()) {
      if (result.status == S_OK && result.userDef < accepted.size() && storage.WasSaved(accepted[result.userDef])) {
        ++carriedOut;
      }
    }
    EXPECT_EQ(acceptedCount, carriedOut);
    EXPECT_EQ(serving, SurrogateProcesses()) << "the same surrogate served on";
    std::printf("after the creator ended: %d of %d calls answered, %d of %d accepted saves carried out "
                "in %llu ms\n",
                answered, asked, carriedOut, acceptedCount,
                static_cast<unsigned long long>(GetTickCount64() - ended));
  }
  const ULONGLONG released = GetTickCount64();
  EXPECT_TRUE(NoSurrogateWithin(kWaitMs)) << "the surrogate outlived the last object";
  std::printf("surrogate ended %llu ms after the last client let go\n",
              static_cast<unsigned long long>(GetTickCount64() - released));
  DeleteFileW(HandedOverFile().c_str());
  for (DWORD id : SurrogateProcesses()) KillProcess(id);
}

// How a stalled client and the test that orchestrates it meet: the client
// sets `blocked` once it holds the surrogate's call, and waits for `unblock`.
struct StallEvents {
  ScopedHandle blocked{OpenEventW(EVENT_MODIFY_STATE, FALSE, kBlocked)};
  ScopedHandle unblock{OpenEventW(SYNCHRONIZE, FALSE, kUnblock)};
};

// A client whose callback blocks until it is told to go on.
TEST(ClientDeath, DISABLED_BlocksInItsCallback) {
  ComApartment mta(COINIT_MULTITHREADED);
  const StallEvents events;
  ASSERT_TRUE(events.blocked && events.unblock);
  ComPtr<IKelvane> kelvane = AxesKelvane(CLSCTX_LOCAL_SERVER);
  ASSERT_TRUE(kelvane);
  ComPtr<FakeCallback> callback = FakeCallback::Make();
  callback->hook = [&] {
    SetEvent(events.blocked.Get());
    WaitForSingleObject(events.unblock.Get(), 60000);
  };
  TavInParams rip = callback->Request(Async, 1);
  long count = -1;
  ASSERT_EQ(S_OK, kelvane->GetNoOfTypes(&rip, &count));
  ASSERT_TRUE(callback->WaitForCalls(1, 60000, FakeWait::kBlocked));
  if (::testing::Test::HasFailure()) TerminateProcess(GetCurrentProcess(), 1);
}

// A client in a single-threaded apartment that stops pumping messages with
// its answer on the way: the surrogate's call of its callback waits in that
// apartment's queue until it pumps again.
TEST(ClientDeath, DISABLED_DoesNotPumpInItsSta) {
  ComApartment sta(COINIT_APARTMENTTHREADED);
  const StallEvents events;
  ASSERT_TRUE(events.blocked && events.unblock);
  ComPtr<IKelvane> kelvane = AxesKelvane(CLSCTX_LOCAL_SERVER);
  ASSERT_TRUE(kelvane);
  ComPtr<FakeCallback> callback = FakeCallback::Make();
  // The outgoing call pumps while it waits, so an answer may come inside
  // it: asked again until one is still on its way when the pumping stops.
  int asked = 0;
  while (callback->Calls() == asked && asked < 20) {
    TavInParams rip = callback->Request(Async, static_cast<unsigned long>(asked));
    long count = -1;
    ASSERT_EQ(S_OK, kelvane->GetNoOfTypes(&rip, &count));
    ++asked;
  }
  ASSERT_LT(callback->Calls(), asked) << "every answer came while the call pumped";
  SetEvent(events.blocked.Get());
  WaitForSingleObject(events.unblock.Get(), 60000);  // pumps nothing
  ASSERT_TRUE(callback->WaitForCalls(asked, kWaitMs));
  for (const CallbackResult& result : callback->Results()) EXPECT_EQ(L"35", result.text);
  if (::testing::Test::HasFailure()) TerminateProcess(GetCurrentProcess(), 1);
}

// While the client started as `stalled` holds the surrogate's call of its
// callback, another client's asynchronous request is answered at once:
// each client has a worker of its own in the surrogate.
void ExpectNoDelayBehind(const wchar_t* stalled, const char* how) {
  ComApartment mta(COINIT_MULTITHREADED);
  ASSERT_TRUE(NoSurrogateWithin(kWaitMs));
  const Meeting meeting(kBlocked, kUnblock);
  ScopedHandle blocker;
  ASSERT_TRUE(StartAndMeet(stalled, meeting, &blocker));

  {
    ComPtr<IKelvane> kelvane = AxesKelvane(CLSCTX_LOCAL_SERVER);
    ASSERT_TRUE(kelvane);
    ComPtr<FakeCallback> callback = FakeCallback::Make();
    TavInParams rip = callback->Request(Async, 2);
    long count = -1;
    const ULONGLONG asked = GetTickCount64();
    ASSERT_EQ(S_OK, kelvane->GetNoOfTypes(&rip, &count));
    EXPECT_TRUE(callback->WaitForCalls(1, 5000, FakeWait::kBlocked))
        << "the other client, which " << how << ", holds this one's answer";
    std::printf("answered in %llu ms while another client %s\n",
                static_cast<unsigned long long>(GetTickCount64() - asked), how);
    SetEvent(meeting.answer.Get());
  }
  EXPECT_EQ(0u, ExitCodeOf(blocker)) << "the stalled client's own requests were lost";
  EXPECT_TRUE(NoSurrogateWithin(kWaitMs));
  for (DWORD id : SurrogateProcesses()) KillProcess(id);
}

// One client's callback that blocks delays no other client's answers.
TEST(ClientDeath, ABlockingCallbackDelaysNoOtherClient) {
  ExpectNoDelayBehind(L"BlocksInItsCallback", "blocks in its callback");
}

// Nor does a single-threaded client that does not pump messages.
TEST(ClientDeath, AnStaClientThatDoesNotPumpDelaysNoOtherClient) {
  ExpectNoDelayBehind(L"DoesNotPumpInItsSta", "does not pump its apartment");
}

}  // namespace
