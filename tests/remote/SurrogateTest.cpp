// Kelvane created out of process, in its surrogate: every request, sync and
// async, works end to end; one surrogate serves all clients and ends after
// the last object; a surrogate killed during a call fails that call with an
// RPC error within a bounded time instead of hanging.
#include "tests/support/FakeCallback.h"
#include "tests/remote/RemoteSupport.h"
#include "tests/remote/SurrogateProcess.h"

#include "com/ScopedBstr.h"

namespace {

class SurrogateTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(NoSurrogateWithin(kWaitMs)) << "a surrogate of an earlier test runs"; }
  void TearDown() override {
    EXPECT_TRUE(NoSurrogateWithin(kWaitMs)) << "the surrogate outlived its last object";
    for (DWORD id : SurrogateProcesses()) KillProcess(id);
  }

  static ComPtr<IKelvane> Remote(const wchar_t* url) {
    ComPtr<IKelvane> kelvane = CreateKelvane(CLSCTX_LOCAL_SERVER);
    if (!kelvane) return kelvane;
    ScopedBstr text;
    text.Assign(url);
    EXPECT_EQ(S_OK, kelvane->Init(text.Get()));
    return kelvane;
  }

  ComApartment m_mta{COINIT_MULTITHREADED};
};

TEST_F(SurrogateTest, SyncAndAsyncRequestsWorkFromAnotherProcess) {
  ComPtr<IKelvane> kelvane = Remote(L"/demo/CONFIG/Signals");
  ASSERT_TRUE(kelvane);
  EXPECT_EQ(1u, SurrogateProcesses().size());

  long count = -1;
  EXPECT_EQ(S_OK, kelvane->GetNoOfTypes(nullptr, &count));
  EXPECT_EQ(30, count);

  TavRetrievalParams retrieval = {};
  retrieval.noOfElts = -2;
  ComPtr<IEnumTypeNames> names;
  ASSERT_EQ(S_OK, kelvane->GetAllTypeNames(nullptr, &retrieval, names.Receive()));
  EXPECT_EQ(30, retrieval.noOfElts);
  ASSERT_EQ(S_OK, names->Sort(6));
  ASSERT_EQ(S_OK, names->Filter(2));  // digits only
  BSTR got[8] = {};
  ULONG fetched = 0;
  EXPECT_EQ(S_FALSE, names->RemNext(8, got, &fetched));
  ASSERT_EQ(5u, fetched);
  std::wstring joined;
  for (ULONG i = 0; i < fetched; ++i) joined += std::wstring(ScopedBstr(got[i]).Get()) + L" ";
  EXPECT_EQ(L"1 2 10 20 100 ", joined);

  ComPtr<FakeCallback> callback = FakeCallback::Make();
  TavInParams rip = callback->Request(Async, 9);
  ComPtr<IEnumTypeNames> none;
  TavRetrievalParams asyncRetrieval = {};
  asyncRetrieval.noOfElts = -2;
  ASSERT_EQ(S_OK, kelvane->GetAllTypeNames(&rip, &asyncRetrieval, none.Receive()));
  EXPECT_FALSE(none);
  EXPECT_EQ(-2, asyncRetrieval.noOfElts);
  ASSERT_TRUE(callback->WaitForCalls(1, kWaitMs, FakeWait::kBlocked));
  EXPECT_EQ(S_OK, callback->Last().status);
  EXPECT_EQ(9u, callback->Last().userDef);
  ComPtr<IEnumTypeNames> unpacked;
  VARIANT data;
  VariantInit(&data);
  ScopedBstr text;
  text.Assign(callback->Last().text.c_str());
  data.vt = VT_BSTR;
  data.bstrVal = text.Get();
  EXPECT_EQ(S_OK, kelvane->UnpackTypeNames(data, &asyncRetrieval, unpacked.Receive()));
  EXPECT_EQ(30, asyncRetrieval.noOfElts);
}

// A client in a single-threaded apartment, as a GUI's would be: the answer
// crosses back from the surrogate's worker to the client's own thread while
// it pumps.
TEST_F(SurrogateTest, AnStaClientsCallbackIsAnsweredOnItsThread) {
  RunInApartment(COINIT_APARTMENTTHREADED, [] {
    ComPtr<IKelvane> kelvane = Remote(L"/demo/CONFIG/Axes");
    ASSERT_TRUE(kelvane);
    ComPtr<FakeCallback> callback = FakeCallback::Make();
    TavInParams rip = callback->Request(Async, 21);
    long count = -5;
    ASSERT_EQ(S_OK, kelvane->GetNoOfTypes(&rip, &count));
    EXPECT_EQ(-5, count);
    ASSERT_TRUE(callback->WaitForCalls(1, kWaitMs));
    EXPECT_EQ(GetCurrentThreadId(), callback->Last().thread);
    EXPECT_EQ(L"35", callback->Last().text);
    EXPECT_EQ(21u, callback->Last().userDef);
  });
}

TEST_F(SurrogateTest, OneSurrogateServesEveryClient) {
  ComPtr<IKelvane> first = Remote(L"/demo/CONFIG/Axes");
  ComPtr<IKelvane> second = Remote(L"/demo/CONFIG/Programs");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(1u, SurrogateProcesses().size());
}

// A client that lets its last object go and soon creates another meets the
// same surrogate, which waits a while before it stops taking creations:
// without that wait, the creation raced the surrogate's end and was lost
// with an RPC error. One attempt each, as a client makes it: no retry hides
// a lost creation.
TEST_F(SurrogateTest, CreatingAgainSoonIsServedByTheSameSurrogate) {
  const DWORD pausesMs[] = {0, 40, 90, 130, 180, 240, 310, 390, 480};
  std::vector<DWORD> serving;
  for (DWORD pause : pausesMs) {
    for (int round = 0; round < 2; ++round) {
      ComPtr<IKelvane> kelvane;
      const HRESULT hr = CoCreateInstance(CLSID_Kelvane, nullptr, CLSCTX_LOCAL_SERVER, IID_IKelvane,
                                          kelvane.ReceiveVoid());
      ASSERT_EQ(S_OK, hr) << "created again " << pause << " ms after the last object went";
      long count = -1;
      EXPECT_EQ(E_ABORT, kelvane->GetNoOfTypes(nullptr, &count)) << "not initialised";
      if (serving.empty()) serving = SurrogateProcesses();
      EXPECT_EQ(serving, SurrogateProcesses()) << pause << " ms after the last object went";
      kelvane.Reset();
      Sleep(pause);
    }
  }
}

// A name of an odd number of bytes reaches the surrogate as whole
// characters (the wire carries the last byte as one more character), so
// the check there sees what the command would: "name" and U+007F is
// refused. (A lone byte "a" arrives as the name "a", and is saved so.)
TEST_F(SurrogateTest, ANameOfAnOddNumberOfBytesIsCheckedAsItArrives) {
  ComPtr<IKelvane> kelvane = Remote(L"/demo/CONFIG/Axes");
  ASSERT_TRUE(kelvane);
  ScopedBstr name(SysAllocStringByteLen("n\0a\0m\0e\0\x7f", 9));
  EXPECT_EQ(E_INVALIDARG, kelvane->SaveAs(nullptr, name.Get()));
}

TEST_F(SurrogateTest, ASurrogateKilledDuringACallFailsThatCall) {
  ComPtr<IKelvane> kelvane = CreateKelvane(CLSCTX_LOCAL_SERVER);
  ASSERT_TRUE(kelvane);
  std::vector<DWORD> surrogates = SurrogateProcesses();
  ASSERT_EQ(1u, surrogates.size());

  // On the heap: the stub that held it may let go after this test.
  ComPtr<FakeCallback> killer = FakeCallback::Make();
  const DWORD victim = surrogates[0];
  killer->hook = [victim] { KillProcess(victim); };

  // Not initialised: GetNoOfTypes tells the callback of E_ABORT before it
  // returns, so the surrogate dies with the call pending.
  TavInParams rip = killer->Request(Async, 0);
  long count = -1;
  const ULONGLONG started = GetTickCount64();
  const HRESULT hr = kelvane->GetNoOfTypes(&rip, &count);
  EXPECT_TRUE(hr == RPC_E_DISCONNECTED || hr == HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE) ||
              hr == HRESULT_FROM_WIN32(RPC_S_CALL_FAILED))
      << std::hex << hr;
  EXPECT_LT(GetTickCount64() - started, 10000u);
  kelvane.Reset();  // a proxy of a dead process: its release must not hang either
  ASSERT_TRUE(NoSurrogateWithin(kWaitMs));
  // Wine 8's COM services keep the killed surrogate's class registration, so
  // later creations in this prefix fail with RPC_S_SERVER_UNAVAILABLE until
  // its services restart: run_remote.sh runs this test last, on its own.
}

}  // namespace
