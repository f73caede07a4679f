// Which form of an asynchronous request's callback the worker keeps, by the
// caller's apartment: an MTA caller's callback and an agile one are called
// directly on the worker's thread; an STA caller's apartment-bound callback
// needs marshaling, and without a proxy/stub for ITavCallback (none is
// registered in this prefix) the request is refused, never called from the
// wrong thread.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include "simulator/WorkQueue.h"
#include "tests/simulator/SimFixture.h"
#include "tests/support/ApartmentThread.h"
#include "tests/support/FakeCallback.h"

namespace {

class AsyncApartments : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteData(L"plant\\Axes", "A\nB\n");
  }
  void PostFrom(DWORD model, FakeCallback* callback, HRESULT expected, DWORD* caller) {
    RunInApartment(model, [&] {
      *caller = GetCurrentThreadId();
      ComPtr<ITavCommandService> service = Service(L"plant");
      TavInParams rip = callback->Request(Async, 5);
      SendResult sent = Send(service.Get(), L"Get", L"/plant/CONFIG/Axes", L"NumChilds", L"", &rip);
      EXPECT_EQ(expected, sent.hr) << Hex(sent.hr);
      if (FAILED(expected)) {
        // The text names the DLL that mends it.
        EXPECT_EQ(L"cannot keep the request's callback for the worker thread: ITavCallback has no "
                  L"proxy/stub (register kelvaneps.dll); ",
                  sent.errorText)
            << std::string(sent.errorText.begin(), sent.errorText.end());
      }
    });  // the service's last Release delivers what is queued
  }
};

TEST_F(AsyncApartments, AnMtaCallersCallbackIsCalledDirectlyByTheWorker) {
  FakeCallback callback;
  DWORD caller = 0;
  PostFrom(COINIT_MULTITHREADED, &callback, S_OK, &caller);
  ASSERT_EQ(1, callback.Calls());
  EXPECT_NE(caller, callback.Results()[0].thread);
  EXPECT_EQ(L"2", callback.Results()[0].text);
}

TEST_F(AsyncApartments, AnStaCallersAgileCallbackIsCalledDirectlyByTheWorker) {
  FakeCallback callback(FakeMarshaling::kAgile);
  DWORD caller = 0;
  PostFrom(COINIT_APARTMENTTHREADED, &callback, S_OK, &caller);
  ASSERT_EQ(1, callback.Calls());
  EXPECT_NE(caller, callback.Results()[0].thread);
  EXPECT_EQ(L"2", callback.Results()[0].text);
  EXPECT_EQ(1, callback.Refs()) << "the global interface table gave its reference back";
}

TEST_F(AsyncApartments, AnStaCallersBoundCallbackWithoutAProxyIsRefused) {
  FakeCallback callback;
  DWORD caller = 0;
  PostFrom(COINIT_APARTMENTTHREADED, &callback, E_NOINTERFACE, &caller);
  EXPECT_TRUE(callback.Results().empty());
  EXPECT_EQ(1, callback.Refs());
}

}  // namespace
