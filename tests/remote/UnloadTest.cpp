// Nothing accepted is lost when the client lets go: queued saves are carried
// out while the last Release drains them, in process with another thread
// freeing unused libraries all the while, and out of process, where the
// surrogate must not take that drain for an idle DLL and end.
//
// Each test holds the first save's target open, so that the save (and the
// drain behind it) waits for the test: the window in which a host may unload
// is then as long as the test wants, not as long as a save happens to take.
#include <memory>
#include <string>
#include <thread>

#include "com/ScopedBstr.h"
#include "tests/support/FakeCallback.h"
#include "tests/remote/RemoteSupport.h"
#include "tests/remote/SurrogateProcess.h"
#include "tests/remote/UserStorage.h"

namespace {

class UnloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(NoSurrogateWithin(kWaitMs)) << "a surrogate of an earlier test runs";
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    storage_ = std::wstring(temp) + L"kelvane-unload-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(storage_.c_str(), nullptr);
    CreateDirectoryW((storage_ + L"\\demo").c_str(), nullptr);
    // Read by the simulator when a controller opens: in this process the
    // variable, in the surrogate the user's setting.
    SetEnvironmentVariableW(L"TAVSIM_STORAGE", storage_.c_str());
    setting_.reset(new UserStorageSetting(storage_));
  }
  void TearDown() override {
    callback_.Reset();
    kelvane_.Reset();
    held_.Reset();
    EXPECT_TRUE(NoSurrogateWithin(kWaitMs)) << "the surrogate outlived its last object";
    for (DWORD id : SurrogateProcesses()) KillProcess(id);
    SetEnvironmentVariableW(L"TAVSIM_STORAGE", nullptr);
    setting_.reset();
    for (int i = 0; i < 16; ++i) DeleteFileW(Saved(i).c_str());
    RemoveDirectoryW((storage_ + L"\\demo").c_str());
    RemoveDirectoryW(storage_.c_str());
  }

  std::wstring Saved(int i) const { return storage_ + L"\\demo\\save" + std::to_wstring(i); }

  // The first save's target, there already and held open by this process.
  ScopedHandle HoldFirstTarget() const {
    ScopedHandle file(CreateFileW(Saved(0).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, CREATE_ALWAYS, 0, nullptr));
    EXPECT_TRUE(file);
    DWORD written = 0;
    WriteFile(file.Get(), "x", 1, &written, nullptr);
    return file;
  }

  // The saves that were carried out: files holding a domain, not the
  // one-byte stand-in.
  int SavedFiles(int count) const {
    int saved = 0;
    for (int i = 0; i < count; ++i) {
      WIN32_FILE_ATTRIBUTE_DATA data = {};
      if (GetFileAttributesExW(Saved(i).c_str(), GetFileExInfoStandard, &data) &&
          data.nFileSizeLow > 1) {
        ++saved;
      }
    }
    return saved;
  }

  // `count` asynchronous saves of the demo's Signals, each accepted.
  static void QueueSaves(IKelvane* kelvane, FakeCallback* callback, int count) {
    ScopedBstr url;
    url.Assign(L"/demo/CONFIG/Signals");
    ASSERT_EQ(S_OK, kelvane->Init(url.Get()));
    for (int i = 0; i < count; ++i) {
      TavInParams rip = callback->Request(Async, static_cast<unsigned long>(i));
      ScopedBstr name;
      name.Assign((L"save" + std::to_wstring(i)).c_str());
      ASSERT_EQ(S_OK, kelvane->SaveAs(&rip, name.Get()));
    }
  }

  // kelvane_: a Kelvane object of `context` with `count` saves queued behind
  // the held first target (ASSERT_NO_FATAL_FAILURE around it).
  void QueueHeldSaves(DWORD context, int count) {
    kelvane_ = CreateKelvane(context);
    ASSERT_TRUE(kelvane_);
    held_ = HoldFirstTarget();
    QueueSaves(kelvane_.Get(), callback_.Get(), count);
  }

  // Every one of `count` saves answered S_OK, and carried out.
  void ExpectSavesCarriedOut(int count) const {
    ASSERT_TRUE(callback_->WaitForCalls(count, kWaitMs, FakeWait::kBlocked))
        << callback_->Results().size() << " of " << count << " answered";
    for (const CallbackResult& result : callback_->Results()) EXPECT_EQ(S_OK, result.status);
    EXPECT_EQ(count, SavedFiles(count));
  }

  // Lets go of `kelvane` on a thread of the multithreaded apartment while
  // this thread holds the first target for `holdMs`, then waits for that
  // Release to return.
  static void ReleaseWhileHeld(ComPtr<IKelvane>* kelvane, ScopedHandle* held, DWORD holdMs) {
    std::thread releaser([kelvane] {
      const ComApartment mta(COINIT_MULTITHREADED);
      kelvane->Reset();
    });
    Sleep(holdMs);
    held->Reset();
    releaser.join();
  }

  std::wstring storage_;
  std::unique_ptr<UserStorageSetting> setting_;
  ComApartment m_mta{COINIT_MULTITHREADED};
  // What QueueHeldSaves makes, let go of before the apartment.
  ComPtr<FakeCallback> callback_ = FakeCallback::Make();
  ComPtr<IKelvane> kelvane_;
  ScopedHandle held_;
};

TEST_F(UnloadTest, InProcessQueuedSavesOutliveCoFreeUnusedLibraries) {
  constexpr int kSaves = 8;
  ASSERT_NO_FATAL_FAILURE(QueueHeldSaves(CLSCTX_INPROC_SERVER, kSaves));

  volatile LONG stop = 0;
  std::thread freer([&stop] {
    const ComApartment mta(COINIT_MULTITHREADED);
    while (!InterlockedCompareExchange(&stop, 0, 0)) {
      CoFreeUnusedLibrariesEx(0, 0);
      Sleep(20);
    }
  });
  ReleaseWhileHeld(&kelvane_, &held_, 400);
  InterlockedExchange(&stop, 1);
  freer.join();
  ExpectSavesCarriedOut(kSaves);
}

TEST_F(UnloadTest, OutOfProcessQueuedSavesAreCarriedOutAfterTheLastRelease) {
  constexpr int kSaves = 12;
  ASSERT_NO_FATAL_FAILURE(QueueHeldSaves(CLSCTX_LOCAL_SERVER, kSaves));
  // Longer than the surrogate's linger and grace together: a surrogate that
  // took the drain for an idle DLL has ended by then.
  ReleaseWhileHeld(&kelvane_, &held_, 2500);
  ExpectSavesCarriedOut(kSaves);
}

// A callback that lets go of the last reference inside its first answer,
// while a save behind it waits for its target: the rest of the accepted
// requests are still answered, each once. The release, made from inside the
// worker's own callback, cannot wait for the worker; Kelvane is idle at
// once, and only the simulator's queued requests keep the surrogate.
TEST_F(UnloadTest, OutOfProcessReleasingInsideACallbackLosesNoAnswer) {
  constexpr int kRequests = 200;
  ComPtr<FakeCallback> callback = FakeCallback::Make();
  ComPtr<IKelvane> kelvane = CreateKelvane(CLSCTX_LOCAL_SERVER);
  ASSERT_TRUE(kelvane);
  ScopedHandle held = HoldFirstTarget();
  ScopedBstr url;
  url.Assign(L"/demo/CONFIG/Axes");
  ASSERT_EQ(S_OK, kelvane->Init(url.Get()));
  ScopedHandle posted(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ComPtr<IKelvane> kept;  // the last reference, once every request is posted
  callback->hook = [&] {
    WaitForSingleObject(posted.Get(), kWaitMs);
    ComPtr<IKelvane> last = std::move(kept);  // only the first answer finds it
  };
  ScopedBstr name;
  name.Assign(L"save0");
  for (int i = 0; i < kRequests; ++i) {
    TavInParams rip = callback->Request(Async, static_cast<unsigned long>(i));
    long count = -1;
    ASSERT_EQ(S_OK, i == 1 ? kelvane->SaveAs(&rip, name.Get()) : kelvane->GetNoOfTypes(&rip, &count));
  }
  kept = std::move(kelvane);
  SetEvent(posted.Get());
  Sleep(2500);  // longer than the surrogate's linger and grace together
  held.Reset();
  EXPECT_TRUE(callback->WaitForCalls(kRequests, 30000, FakeWait::kBlocked))
      << callback->Results().size() << " of " << kRequests << " answered";
  int answered = 0;
  for (const CallbackResult& result : callback->Results()) answered += result.status == S_OK;
  EXPECT_EQ(kRequests, answered);
  EXPECT_EQ(1, SavedFiles(1));
}

}  // namespace
