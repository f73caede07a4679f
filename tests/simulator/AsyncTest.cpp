// Asynchronous requests: S_OK once queued, then exactly one OnResult per
// accepted request from the simulator's worker, all of them before the
// client's last Release returns, and none afterwards.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "com/ScopedBstr.h"
#include "com/ScopedHandle.h"
#include "simulator/WorkQueue.h"
#include "tests/simulator/SimFixture.h"
#include "tests/support/FakeCallback.h"

namespace {

// Posts asynchronous requests to a controller "plant" whose domain Axes holds the names A and B,
// and checks the posting call's answer, the deliveries and the callback's reference count. The
// expected texts follow from that data: NumChilds gives "2", TypeNames gives "A\tB\t". Deliveries
// are mostly read after the block holding the client's references has closed, because the last
// Release is what drains the queue. Each FakeCallback is a local declared before that block, so it
// outlives the requests that point to it, and a count back at 1 shows that nothing still holds it.
class AsyncRequests : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteData(L"plant\\Axes", "A\nB\n");
  }
  // Keeps only the HRESULT of the call, which tells whether the request was accepted. How the
  // command went arrives later, through the callback. Static, so that the lambdas run on other
  // threads need no fixture pointer.
  static HRESULT Post(IUnknown* target, TavInParams* rip, const wchar_t* url, const wchar_t* attribute,
                      const wchar_t* verb = L"Get", const wchar_t* argument = L"") {
    return Send(target, verb, url, attribute, argument, rip).hr;
  }
  // Polls without a time limit, so a worker that did not end would hang the test here. It is
  // needed where the last Release happens on the worker's own thread.
  static void WaitForNoWorker() {
    while (WorkQueue::LiveWorkers() != 0) Sleep(1);
  }
};

TEST_F(AsyncRequests, EveryAcceptedRequestIsDeliveredOnceBeforeTheLastReleaseReturns) {
  FakeCallback callback;
  {
    ComPtr<ITavCommandService> service = Service(L"plant");
    ComPtr<ITavDomainObject> domain = Bind(L"/plant/CONFIG/Axes");
    for (unsigned long i = 0; i < 30; ++i) {
      TavInParams rip = callback.Request(Async, 100 + i);
      if (i % 3 == 2) rip.callType = static_cast<TavCallType>(2);  // anything but Sync is async
      IUnknown* target = i % 2 ? static_cast<IUnknown*>(domain.Get()) : service.Get();
      const wchar_t* url = i % 5 == 4 ? L"/plant/CONFIG/Nosuch" : L"/plant/CONFIG/Axes";
      ASSERT_EQ(Post(target, &rip, url, i % 3 ? L"NumChilds" : L"TypeNames"), S_OK);
    }
  }  // the last references go here
  EXPECT_EQ(WorkQueue::LiveWorkers(), 0);
  const std::vector<CallbackResult> deliveries = callback.Results();
  ASSERT_EQ(deliveries.size(), 30u);
  for (unsigned long i = 0; i < 30; ++i) {
    const CallbackResult& d = deliveries[i];  // one worker: in the order queued
    EXPECT_EQ(d.userDef, 100 + i);
    EXPECT_EQ(d.reserved, 0u);
    EXPECT_NE(d.thread, GetCurrentThreadId());
    EXPECT_EQ(d.vt, VT_BSTR);
    if (i % 5 == 4) {
      EXPECT_EQ(Hex(d.status), Hex(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
      EXPECT_EQ(d.text, UnknownDomain(L"Nosuch"));
    } else {
      EXPECT_EQ(d.status, S_OK);
      EXPECT_EQ(d.text, i % 3 ? L"2" : L"A\tB\t");
    }
  }
  EXPECT_EQ(callback.Refs(), 1);  // every reference the simulator took is back
}

TEST_F(AsyncRequests, RefusedRequestsFailTheCallAndAreNeverCalledBack) {
  FakeCallback callback;
  // An object that is not a callback.
  ComPtr<ITavDomainObject> notACallback = Bind(L"/plant/CONFIG/Axes");
  {
    ComPtr<ITavCommandService> service = Service(L"plant");
    // One record serves several refusals, changed one field at a time, so that each answer can be
    // put down to that field.
    TavInParams rip = callback.Request(Async, 1);
    EXPECT_EQ(Post(service.Get(), &rip, L"/plant/CONFIG/Axes", L"Bogus"), E_NOTIMPL);
    EXPECT_EQ(Post(service.Get(), &rip, L"/plant/CONFIG/Axes", L"SaveAs", L"Get", L"-File \"..\" -Mode Normal"),
              HRESULT_FROM_WIN32(ERROR_INVALID_NAME));
    rip.riid = const_cast<GUID*>(&IID_ITavErrorSource);
    EXPECT_EQ(Post(service.Get(), &rip, L"/plant/CONFIG/Axes", L"TypeNames"), E_INVALIDARG);
    EXPECT_EQ(ErrorText(service.Get()), L"the request's callback interface is not ITavCallback; ");
    // A null interface id is refused just like a wrong one; it does not default to ITavCallback.
    rip.riid = nullptr;
    EXPECT_EQ(Post(service.Get(), &rip, L"/plant/CONFIG/Axes", L"TypeNames"), E_INVALIDARG);
    // A fresh record brings back a valid riid, so the next refusal comes from the callback object
    // alone.
    rip = callback.Request(Async, 2);
    rip.pCallback = notACallback.Get();
    EXPECT_EQ(Post(service.Get(), &rip, L"/plant/CONFIG/Axes", L"TypeNames"), E_NOINTERFACE);
    EXPECT_EQ(ErrorText(service.Get()), L"the request's callback does not answer ITavCallback; ");
  }
  // The domain object is a client reference too, so the client's last Release happens here and not
  // at the end of the block.
  notACallback.Reset();
  EXPECT_EQ(WorkQueue::LiveWorkers(), 0);
  EXPECT_TRUE(callback.Results().empty());
  EXPECT_EQ(callback.Refs(), 1);
}

TEST_F(AsyncRequests, RequestWithoutCallbackIsStillCarriedOut) {
  {
    ComPtr<ITavCommandService> service = Service(L"plant");
    // Zeroed, so pCallback and riid are both null. No delivery can show that the command ran; the
    // saved file is the only evidence.
    TavInParams rip = {};
    rip.callType = Async;
    EXPECT_EQ(Post(service.Get(), &rip, L"/plant/CONFIG/Axes", L"SaveAs", L"Get",
                   L"-File \"copy\" -Mode Normal"),
              S_OK);
  }
  // This can be checked at once because the Release at the end of the block returned only after
  // the queued SaveAs had been carried out.
  EXPECT_EQ(Listing(storage_), (std::vector<std::wstring>{L"plant", L"plant\\copy"}));
}

TEST_F(AsyncRequests, ReleaseFromInsideACallbackDeliversTheRestBeforeItReturns) {
  FakeCallback callback;
  ComPtr<ITavCommandService> service = Service(L"plant");
  ScopedHandle doneEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  HANDLE done = doneEvent.Get();
  int deliveredWhenReleased = 0;
  // The hook runs within a delivery, on the worker's thread, and works on the test's locals by
  // reference. They must stay alive until the worker has ended.
  callback.hook = [&] {
    if (!service) return;  // only the first call releases
    service.Reset();       // the client's last reference: drains the queue right here
    // Counted after Reset has returned: the expected 5 is the delivery now running plus the four
    // that were drained inside Reset.
    deliveredWhenReleased = callback.Calls();
    SetEvent(done);
  };
  for (unsigned long i = 0; i < 5; ++i) {
    TavInParams rip = callback.Request(Async, i);
    ASSERT_EQ(Post(service.Get(), &rip, L"/plant/CONFIG/Axes", L"NumChilds"), S_OK);
  }
  ASSERT_EQ(WaitForSingleObject(done, 60000), WAIT_OBJECT_0);  // a guard against a hang only
  // The event is set while the worker is still inside the first delivery. Waiting for its end
  // keeps the counts below, and the destruction of the captured locals, from racing with it.
  WaitForNoWorker();
  EXPECT_EQ(deliveredWhenReleased, 5);
  EXPECT_EQ(callback.Calls(), 5);
  EXPECT_EQ(callback.Refs(), 1);
}

TEST_F(AsyncRequests, RequestsFromManyThreadsAreEachDeliveredOnce) {
  FakeCallback callback;
  {
    ComPtr<ITavCommandService> service = Service(L"plant");
    std::vector<std::thread> threads;
    for (unsigned long t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        for (unsigned long i = 0; i < 25; ++i) {
          // t * 100 + i is unique because i stays below 100: thread 3 uses 300 to 324.
          TavInParams rip = callback.Request(Async, t * 100 + i);
          EXPECT_EQ(Post(service.Get(), &rip, L"/plant/CONFIG/Axes", L"TypeNames"), S_OK);
        }
        CoUninitialize();
      });
    }
    // Joined inside the block, so the service is still referenced while the threads post, and the
    // last Release comes after all 100 requests.
    for (std::thread& thread : threads) thread.join();
  }
  // Deliveries from different threads have no fixed order, so they are compared as a bag. A
  // multiset keeps duplicates: a request delivered twice cannot hide another that was lost, as a
  // plain total of 100 would allow.
  std::multiset<unsigned long> seen;
  for (const CallbackResult& d : callback.Results()) {
    EXPECT_EQ(d.status, S_OK);
    seen.insert(d.userDef);
  }
  ASSERT_EQ(seen.size(), 100u);
  for (unsigned long t = 0; t < 4; ++t) {
    for (unsigned long i = 0; i < 25; ++i) EXPECT_EQ(seen.count(t * 100 + i), 1u);
  }
  EXPECT_EQ(callback.Refs(), 1);
}

}  // namespace
