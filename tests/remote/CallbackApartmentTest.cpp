// The answer to an asynchronous request reaches an apartment-threaded
// callback on the thread that made it, while that thread pumps messages,
// whichever apartment the object was made in; an agile callback is called
// directly by the simulator's worker.
#include "tests/support/FakeCallback.h"
#include "tests/remote/RemoteSupport.h"

#include "com/ScopedBstr.h"

namespace {

void Init(IKelvane* kelvane) {
  ScopedBstr url;
  url.Assign(L"/demo/CONFIG/Axes");
  ASSERT_EQ(S_OK, kelvane->Init(url.Get()));
}

// One asynchronous count from the calling STA thread, answered to a callback
// made there; the answer must arrive on this thread. The thread then serves
// the worker's release of the callback before it leaves its apartment.
void CountAsyncFromThisSta(IKelvane* kelvane) {
  ComPtr<FakeCallback> callback = FakeCallback::Make();
  TavInParams rip = callback->Request(Async, 77);
  long count = -5;
  ASSERT_EQ(S_OK, kelvane->GetNoOfTypes(&rip, &count));
  EXPECT_EQ(-5, count) << "an accepted asynchronous request leaves the count unwritten";
  ASSERT_TRUE(callback->WaitForCalls(1, kWaitMs)) << "the answer was lost";
  EXPECT_EQ(GetCurrentThreadId(), callback->Last().thread);
  EXPECT_EQ(S_OK, callback->Last().status);
  EXPECT_EQ(L"35", callback->Last().text);
  EXPECT_EQ(77u, callback->Last().userDef);
  EXPECT_EQ(1, callback->Calls());
  EXPECT_TRUE(callback->WaitForSoleReference(kWaitMs)) << "the worker kept the callback";
}

TEST(CallbackApartmentTest, AnStaObjectAnswersOnTheStaThread) {
  ComApartment sta(COINIT_APARTMENTTHREADED);
  ComPtr<IKelvane> kelvane = CreateKelvane();
  ASSERT_TRUE(kelvane);
  Init(kelvane.Get());
  CountAsyncFromThisSta(kelvane.Get());
}

TEST(CallbackApartmentTest, AnMtaObjectAnswersAnStaClientOnItsThread) {
  ComApartment mta(COINIT_MULTITHREADED);
  ComPtr<IKelvane> kelvane = CreateKelvane();
  ASSERT_TRUE(kelvane);
  Init(kelvane.Get());
  RunHandedOver(kelvane.Get(), COINIT_APARTMENTTHREADED,
                [](IKelvane* remote) { CountAsyncFromThisSta(remote); });
}

TEST(CallbackApartmentTest, AnAgileCallbackIsCalledByTheWorkerDirectly) {
  ComApartment sta(COINIT_APARTMENTTHREADED);
  ComPtr<IKelvane> kelvane = CreateKelvane();
  ASSERT_TRUE(kelvane);
  Init(kelvane.Get());
  ComPtr<FakeCallback> callback = FakeCallback::Make(FakeMarshaling::kAgile);
  TavInParams rip = callback->Request(Async, 5);
  long count = -5;
  ASSERT_EQ(S_OK, kelvane->GetNoOfTypes(&rip, &count));
  // No pumping: an agile callback needs none.
  ASSERT_TRUE(callback->WaitForCalls(1, kWaitMs, FakeWait::kBlocked));
  EXPECT_NE(GetCurrentThreadId(), callback->Last().thread);
  EXPECT_EQ(L"35", callback->Last().text);
}

// Releasing the last reference waits for the simulator's worker to deliver
// what is queued; in an STA that wait must serve the worker's call back into
// the apartment, or both wait for ever.
TEST(CallbackApartmentTest, ReleasingFromAnStaWithAnAnswerOutstandingDeliversIt) {
  ComApartment mta(COINIT_MULTITHREADED);  // this thread only watches
  ScopedHandle finished(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  DWORD staThread = 0, answeredOn = 0;
  LONG calls = 0;
  struct Work {
    HANDLE finished;
    DWORD* staThread;
    DWORD* answeredOn;
    LONG* calls;
    static DWORD WINAPI Main(void* p) {
      Work* w = static_cast<Work*>(p);
      {
        ComApartment sta(COINIT_APARTMENTTHREADED);
        *w->staThread = GetCurrentThreadId();
        ComPtr<FakeCallback> callback = FakeCallback::Make();
        {
          ComPtr<IKelvane> kelvane = CreateKelvane();
          Init(kelvane.Get());
          TavInParams rip = callback->Request(Async, 1);
          IEnumTypeNames* names = nullptr;
          TavRetrievalParams retrieval = {};
          retrieval.noOfElts = -2;
          EXPECT_EQ(S_OK, kelvane->GetAllTypeNames(&rip, &retrieval, &names));
        }  // the last reference: the answer is delivered before this returns
        *w->answeredOn = callback->Last().thread;
        *w->calls = callback->Calls();
      }
      SetEvent(w->finished);
      return 0;
    }
  } work{finished.Get(), &staThread, &answeredOn, &calls};
  ScopedHandle thread(CreateThread(nullptr, 0, &Work::Main, &work, 0, nullptr));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(finished.Get(), kWaitMs))
      << "the Release and the worker wait for each other";
  WaitForSingleObject(thread.Get(), kWaitMs);
  EXPECT_EQ(1, calls);
  EXPECT_EQ(staThread, answeredOn);
}

}  // namespace
