// Load: one initialised component shared by 16 request threads, each making
// thousands of mixed requests (synchronous and asynchronous, sends that
// succeed and fail with and without texts, failure statuses, bad answers,
// Unpack calls with good and bad VARIANTs, foreign callback identifiers,
// Subscribe), while other threads take and drop references, read the trace,
// make enumerators and clones, lock and unlock the server through its
// class object, and re-initialise it between two domains. Every outcome is
// exact, every trace read is well formed, every command carries a URL that
// an Init was given, and afterwards every count is back and DllCanUnloadNow
// says S_OK. Run with the component made in an STA and in the MTA; request
// threads alternate.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "com/ComApartment.h"
#include "com/ComModule.h"
#include "tests/support/Figures.h"
#include "tests/reliability/LoadController.h"
#include "tests/reliability/ModuleStarted.h"
#include "tests/reliability/ObjectCensus.h"
#include "tests/reliability/Random.h"
#include "tests/reliability/Reliability.h"
#include "tests/reliability/TraceGrammar.h"
#include "tests/support/FakeUnknown.h"

namespace rel {
namespace {

constexpr int kRequestThreads = 16;
constexpr int kRequestsPerThread = 5000;
constexpr int kHelperThreads = 8;
constexpr int kHelperIterations = 4000;  // each helper thread's calls

// What one thread saw; checked on the main thread once all have joined.
struct Tally {
  long requests = 0, callbacks = 0, expectedCallbacks = 0, traceReads = 0, mismatches = 0;
  std::string first;
  void Check(bool ok, const std::string& what) {
    if (ok) return;
    if (mismatches++ == 0) first = what;
  }
};

// Every trace that the load can leave: each head with its own first entry,
// then the locations that synchronous requests add after a failed Unpack.
TraceGrammar LoadGrammar() {
  TraceGrammar g;
  g.Earlier(Trace())
      .Message(L"UnpackTypeNames. Empty VARIANT", 144)
      .Message(L"UnpackNoOfTypes. Invalid data", 297)
      .Message(L"CKelvane::UnpackNoOfTypes. Empty VARIANT", 293)
      .Message(L"", 224)
      .Message(L"", 311)
      .Message(L"", 413)
      .Outer(264)
      .Outer(344);
  const int sent[] = {254, 333, 429}, answered[] = {270, 350, 438};
  for (int line : sent) g.Raw(L"", line);
  for (int line : answered) g.Raw(L"Controller error, no errinfo available; ", line);
  for (int t = 0; t < kRequestThreads; ++t) {
    for (int line : sent) g.Raw(LoadController::ErrorText(t), line);
    for (int line : answered) g.Raw(LoadController::StatusText(t), line);
  }
  return g;
}

void ReadTrace(IKelvane* kelvane, const TraceGrammar& grammar, Tally& tally) {
  ComPtr<ITavHelperBase> helper;
  kelvane->QueryInterface(IID_ITavHelperBase, helper.ReceiveVoid());
  ScopedBstr text;
  tally.Check(helper && helper->GetLastErrorInfo(text.Receive()) == S_OK, "GetLastErrorInfo");
  const Trace trace = text ? Trace(std::wstring(text.Get(), text.Length())) : Trace();
  ++tally.traceReads;
  testing::AssertionResult ok = grammar.Accepts(trace);
  tally.Check(static_cast<bool>(ok), ok.message());
}

enum class Unpacks { kNothing, kNames, kCount };

// What the callback must hear during the current request.
struct Expectation {
  bool told = false;
  bool delivery = false;  // from the controller (else: completed by the component)
  HRESULT status = S_OK;
  unsigned long userDef = 0;
  Unpacks unpack = Unpacks::kNothing;
  Plan plan = Plan::kAnswer;
};

// A client's callback on one thread, which checks each call as it comes
// instead of recording it. A delivered answer is unpacked at once, through
// the component, as a client would.
class LoadCallback : public FakeUnknown<ITavCallback, IID_ITavCallback> {
 public:
  LoadCallback(IKelvane* kelvane, Tally& tally, const TraceGrammar& grammar)
      : kelvane_(kelvane), tally_(tally), grammar_(grammar) {}
  Expectation expect;

  STDMETHOD(OnResult)(TavOutParams* r) override {
    ++tally_.callbacks;
    tally_.Check(expect.told, "a callback nobody expected");
    tally_.Check(r->userDef == expect.userDef, "the callback's userDef");
    tally_.Check(r->status == expect.status, "the callback's status");
    if (!expect.delivery) {
      // Completed by the component: a copy of the trace as it then stood.
      tally_.Check(r->reserved == 0 && r->data.vt == VT_BSTR, "a completion's record");
      const Trace copy = r->data.bstrVal ? Trace(r->data.bstrVal) : Trace();
      testing::AssertionResult ok = grammar_.Accepts(copy);
      tally_.Check(static_cast<bool>(ok), "completion: " + std::string(ok.message()));
      return S_OK;
    }
    if (r->status < 0) return S_OK;
    const bool bad = expect.plan == Plan::kBadData;
    if (expect.unpack == Unpacks::kNames) {
      TavRetrievalParams ret = {};
      ComPtr<IEnumTypeNames> e;
      const HRESULT hr = kelvane_->UnpackTypeNames(r->data, &ret, e.Receive());
      tally_.Check(hr == (bad ? E_FAIL : S_OK), "unpacking a delivered list");
      tally_.Check(bad ? !e : (e && ret.noOfElts == kListedNames), "the delivered names");
    } else if (expect.unpack == Unpacks::kCount) {
      long n = -1;
      const HRESULT hr = kelvane_->UnpackNoOfTypes(r->data, &n);
      tally_.Check(hr == (bad ? E_FAIL : S_OK) && n == (bad ? -1 : 42), "the delivered count");
    }
    return S_OK;
  }

 private:
  IKelvane* kelvane_;
  Tally& tally_;
  const TraceGrammar& grammar_;
};

// The result of a request that ran the frame and reached the send.
HRESULT Outcome(Plan plan, bool sync, Unpacks unpack) {
  if (plan == Plan::kSendFailsWithText) return kSendRefused;
  if (plan == Plan::kSendFailsSilently) return kSendRefusedSilently;
  if (!sync) return S_OK;
  if (plan == Plan::kStatusWithText) return kStatusFailed;
  if (plan == Plan::kStatusWithoutText) return kStatusFailedWithoutText;
  if (plan == Plan::kBadData && unpack != Unpacks::kNothing) return E_FAIL;
  return S_OK;
}
HRESULT StatusOf(Plan plan) {
  return plan == Plan::kStatusWithText      ? kStatusFailed
         : plan == Plan::kStatusWithoutText ? kStatusFailedWithoutText
                                            : S_OK;
}

void RequestThread(int t, IKelvane* kelvane, const TraceGrammar& grammar, Tally& tally) {
  ComApartment apartment(t % 2 ? COINIT_MULTITHREADED : COINIT_APARTMENTTHREADED);
  LoadController::SetThread(t);
  Random r(3000u + static_cast<unsigned>(t));
  LoadCallback callback(kelvane, tally, grammar);
  ComPtr<ITavSubscribe> subscribe;
  kelvane->QueryInterface(IID_ITavSubscribe, subscribe.ReceiveVoid());
  ScopedBstr list = MakeBstr(LoadController::NameList());
  ScopedBstr seventeen = MakeBstr(L"17"), abc = MakeBstr(L"abc"), file = MakeBstr(L"load.cfg");
  const GUID foreign = IID_IKelvane;

  for (int i = 0; i < kRequestsPerThread; ++i) {
    ++tally.requests;
    const unsigned op = static_cast<unsigned>(r.Below(10));
    Plan plan = static_cast<Plan>(r.Below(static_cast<size_t>(Plan::kPlans)));
    const bool sync = r.Percent(50);
    const bool withCallback = r.Percent(80);
    const unsigned long userDef = (static_cast<unsigned long>(t) << 16) | (i & 0xFFFF);
    TavInParams rip = {const_cast<GUID*>(&IID_ITavCallback), withCallback ? &callback : nullptr,
                       sync ? Sync : Async, 0, userDef, 0, static_cast<unsigned long>(plan)};
    TavInParams* request = &rip;
    if (sync && r.Percent(15)) {
      request = nullptr;  // synchronous, no callback, and the plain answer
      plan = Plan::kAnswer;
    }
    const bool hasCallback = request && withCallback;
    callback.expect = Expectation();
    callback.expect.userDef = userDef;
    callback.expect.plan = plan;
    const long callsBefore = tally.callbacks;
    HRESULT hr = S_OK, expected = S_OK;

    if (op <= 5) {  // a request through the frame
      const Unpacks unpack = op <= 1 ? Unpacks::kNames : op <= 3 ? Unpacks::kCount : Unpacks::kNothing;
      const bool sendFails = plan == Plan::kSendFailsWithText || plan == Plan::kSendFailsSilently;
      expected = Outcome(plan, !request || sync, unpack);
      callback.expect.unpack = unpack;
      callback.expect.told = hasCallback && (sendFails || !sync);
      callback.expect.delivery = !sendFails;
      callback.expect.status = sendFails ? expected : StatusOf(plan);
      if (op <= 1) {
        TavRetrievalParams ret = {};
        ret.noOfElts = -2;
        ComPtr<IEnumTypeNames> e;
        hr = kelvane->GetAllTypeNames(request, &ret, e.Receive());
        const bool gave = hr == S_OK && (!request || sync);
        tally.Check(gave ? e && ret.noOfElts == kListedNames : !e, "GetAllTypeNames' enumerator");
      } else if (op <= 3) {
        long n = -1;
        hr = kelvane->GetNoOfTypes(request, &n);
        tally.Check(n == (hr == S_OK && (!request || sync) ? 42 : -1), "GetNoOfTypes' count");
      } else if (op == 4) {
        hr = kelvane->Reset(request);
      } else {
        hr = kelvane->SaveAs(request, file.Get());
      }
    } else if (op == 6) {
      const bool good = r.Percent(50);
      VARIANT bad;
      VariantInit(&bad);
      bad.vt = VT_I4;
      TavRetrievalParams ret = {};
      ComPtr<IEnumTypeNames> e;
      hr = kelvane->UnpackTypeNames(good ? LentBstr(list.Get()) : bad, &ret, e.Receive());
      expected = good ? S_OK : E_FAIL;
      tally.Check(good ? e && ret.mark == kListedNames : !e, "UnpackTypeNames' enumerator");
    } else if (op == 7) {
      const bool good = r.Percent(50);
      long n = -1;
      hr = kelvane->UnpackNoOfTypes(LentBstr(good ? seventeen.Get() : abc.Get()), &n);
      expected = good ? S_OK : E_FAIL;
      tally.Check(n == (good ? 17 : -1), "UnpackNoOfTypes' count");
    } else if (op == 8) {  // a callback named through another interface
      rip.riid = const_cast<GUID*>(&foreign);
      rip.pCallback = &callback;
      long n = -1;
      TavRetrievalParams ret = {};
      ret.noOfElts = -2;
      ComPtr<IEnumTypeNames> e;
      switch (r.Below(4)) {
        case 0: hr = kelvane->GetAllTypeNames(&rip, &ret, e.Receive()); break;
        case 1: hr = kelvane->GetNoOfTypes(&rip, &n); break;
        case 2: hr = kelvane->Reset(&rip); break;
        default: hr = kelvane->SaveAs(&rip, file.Get()); break;
      }
      expected = E_INVALIDARG;
    } else {
      unsigned long cookie = 5;
      callback.expect.told = hasCallback;
      callback.expect.status = E_NOTIMPL;
      hr = r.Percent(50) ? subscribe->Subscribe(request, nullptr, &cookie)
                         : subscribe->Unsubscribe(request, 9);
      expected = E_NOTIMPL;
      tally.Check(cookie == 5, "Subscribe's cookie");
    }

    tally.Check(hr == expected, "request " + std::to_string(op) + ", plan " +
                                    std::to_string(static_cast<int>(plan)) + ": 0x" +
                                    std::to_string(static_cast<unsigned long>(hr)));
    const long told = tally.callbacks - callsBefore;
    tally.expectedCallbacks += callback.expect.told ? 1 : 0;
    tally.Check(told == (callback.expect.told ? 1 : 0), "callbacks of request " + std::to_string(op));
    if (FAILED(hr)) ReadTrace(kelvane, grammar, tally);
  }
  tally.Check(callback.Refs() == 1, "the callback's references");
}

// Takes and drops references through every interface and asks for foreign
// ones, checking the object's identity.
void ReferenceThread(IKelvane* kelvane, Tally& tally) {
  ComApartment apartment(COINIT_MULTITHREADED);
  ComPtr<IUnknown> identity;
  kelvane->QueryInterface(IID_IUnknown, identity.ReceiveVoid());
  const IID* iids[] = {&IID_IKelvane, &IID_ITavHelperBase, &IID_ITavSubscribe, &IID_IUnknown};
  for (int i = 0; i < kHelperIterations; ++i) {
    ++tally.requests;
    ComPtr<IUnknown> p;
    tally.Check(kelvane->QueryInterface(*iids[i % 4], p.ReceiveVoid()) == S_OK, "QueryInterface");
    ComPtr<IUnknown> same;
    p->QueryInterface(IID_IUnknown, same.ReceiveVoid());
    tally.Check(same.Get() == identity.Get(), "the same IUnknown");
    void* none = &none;
    tally.Check(p->QueryInterface(IID_ITavBase, &none) == E_NOINTERFACE && !none, "ITavBase");
    kelvane->AddRef();
    kelvane->Release();
  }
}

void TraceReaderThread(IKelvane* kelvane, const TraceGrammar& grammar,
                       Tally& tally) {
  ComApartment apartment(COINIT_APARTMENTTHREADED);
  for (int i = 0; i < kHelperIterations; ++i) {
    ++tally.requests;
    ReadTrace(kelvane, grammar, tally);
  }
}

// Makes enumerators, clones and clones of clones, and uses and drops them
// in varying order.
void EnumeratorThread(int which, IKelvane* kelvane, Tally& tally) {
  ComApartment apartment(COINIT_MULTITHREADED);
  Random r(2000u + static_cast<unsigned>(which));
  ScopedBstr list = MakeBstr(LoadController::NameList());
  for (int i = 0; i < kHelperIterations / 4; ++i) {
    ++tally.requests;
    TavRetrievalParams ret = {};
    ComPtr<IEnumTypeNames> e, clone, cloneOfClone;
    tally.Check(kelvane->UnpackTypeNames(LentBstr(list.Get()), &ret, e.Receive()) == S_OK, "Unpack");
    if (!e) continue;
    const ULONG skipped = static_cast<ULONG>(r.Below(kListedNames));
    e->Skip(skipped);
    tally.Check(e->Clone(clone.Receive()) == S_OK, "Clone");
    if (!clone) continue;
    clone->Sort(static_cast<int>(r.Below(10)));
    tally.Check(clone->Clone(cloneOfClone.Receive()) == S_OK, "Clone of a clone");
    if (r.Percent(50)) clone.Reset();
    if (r.Percent(50)) e.Reset();
    if (cloneOfClone) {
      cloneOfClone->Filter(static_cast<int>(r.Below(4)));
      cloneOfClone->UnFilter();
      ULONG fetched = 0;
      BSTR slots[kListedNames] = {};
      cloneOfClone->RemNext(kListedNames, slots, &fetched);
      tally.Check(fetched == kListedNames - skipped, "the clone of a clone's position");
      for (ULONG k = 0; k < fetched; ++k) ScopedBstr owned(slots[k]);
    }
  }
}

// Locks and unlocks the server, takes and drops class object references and
// makes objects through it.
void ServerLockThread(IClassFactory* factory, Tally& tally) {
  ComApartment apartment(COINIT_MULTITHREADED);
  for (int i = 0; i < kHelperIterations; ++i) {
    ++tally.requests;
    tally.Check(factory->LockServer(TRUE) == S_OK, "LockServer(TRUE)");
    ComPtr<IClassFactory> again;
    tally.Check(DllGetClassObject(CLSID_Kelvane, IID_IClassFactory, again.ReceiveVoid()) == S_OK &&
                    again.Get() == factory,
                "the one class object");
    ComPtr<IKelvane> made;
    tally.Check(again->CreateInstance(nullptr, IID_IKelvane, made.ReceiveVoid()) == S_OK, "made");
    tally.Check(factory->LockServer(FALSE) == S_OK, "LockServer(FALSE)");
  }
}

// Re-initialises the object between its two domains while the load runs:
// each URL a fresh string, freed as soon as Init returns.
void ReinitThread(IKelvane* kelvane, const std::atomic<bool>& loadRunning, Tally& tally) {
  ComApartment apartment(COINIT_MULTITHREADED);
  for (int i = 0; loadRunning || i < kHelperIterations / 4; ++i) {
    ++tally.requests;
    const HRESULT hr = kelvane->Init(MakeBstr(LoadController::kUrls[i % 2]).Get());
    tally.Check(hr == S_OK, "re-Init: 0x" + std::to_string(static_cast<unsigned long>(hr)));
  }
}

// Keeps the process on two processors while it lives. Under Wine a
// contended lock (the trace lock, the process heap) costs a round trip to the
// wine server, and with many processors the 23 threads spend nearly all their
// time there (minutes instead of a second). Two processors still run the
// threads truly in parallel, and the scheduler interleaves them as before.
class TwoProcessors {
 public:
  TwoProcessors() {
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &saved_, &system)) return;
    DWORD_PTR two = 0;
    for (DWORD_PTR bit = 1; bit && CountBits(two) < 2; bit <<= 1)
      if (saved_ & bit) two |= bit;
    if (two && two != saved_) pinned_ = SetProcessAffinityMask(GetCurrentProcess(), two) != 0;
  }
  ~TwoProcessors() {
    if (pinned_) SetProcessAffinityMask(GetCurrentProcess(), saved_);
  }
  TwoProcessors(const TwoProcessors&) = delete;
  TwoProcessors& operator=(const TwoProcessors&) = delete;

 private:
  static int CountBits(DWORD_PTR m) {
    int n = 0;
    for (; m; m &= m - 1) ++n;
    return n;
  }
  DWORD_PTR saved_ = 0;
  bool pinned_ = false;
};

class LoadTest : public testing::TestWithParam<DWORD> {};

TEST_P(LoadTest, SixteenThreadsShareOneComponent) {
  const long locksBefore = g_module.GetLockCount();
  const long kelvanesBefore = census::Live(census::Kind::kKelvane);
  const long enumeratorsBefore = census::Live(census::Kind::kEnumerator);
  TwoProcessors processors;
  ModuleStarted module;
  LoadController controller(GetParam());
  ASSERT_TRUE(controller.Registered());
  const TraceGrammar grammar = LoadGrammar();

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(S_OK, DllGetClassObject(CLSID_Kelvane, IID_IClassFactory, factory.ReceiveVoid()));
  ComPtr<IKelvane> kelvane;
  ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IKelvane, kelvane.ReceiveVoid()));
  ScopedBstr url = MakeBstr(LoadController::kUrls[0]);
  ASSERT_EQ(S_OK, kelvane->Init(url.Get()));
  const long unknownUrlsBefore = LoadController::UnknownUrls();

  std::vector<Tally> tallies(kRequestThreads + kHelperThreads);
  std::atomic<bool> loadRunning{true};
  std::vector<std::thread> helpers, requesters;
  IKelvane* shared = kelvane.Get();
  helpers.emplace_back(ReferenceThread, shared, std::ref(tallies[16]));
  helpers.emplace_back(ReferenceThread, shared, std::ref(tallies[17]));
  helpers.emplace_back(TraceReaderThread, shared, std::cref(grammar),
                       std::ref(tallies[18]));
  helpers.emplace_back(TraceReaderThread, shared, std::cref(grammar),
                       std::ref(tallies[19]));
  helpers.emplace_back(EnumeratorThread, 1, shared, std::ref(tallies[20]));
  helpers.emplace_back(EnumeratorThread, 2, shared, std::ref(tallies[21]));
  helpers.emplace_back(ServerLockThread, factory.Get(), std::ref(tallies[22]));
  helpers.emplace_back(ReinitThread, shared, std::cref(loadRunning), std::ref(tallies[23]));
  for (int t = 0; t < kRequestThreads; ++t)
    requesters.emplace_back(RequestThread, t, shared, std::cref(grammar), std::ref(tallies[t]));
  for (std::thread& th : requesters) th.join();
  loadRunning = false;
  for (std::thread& th : helpers) th.join();

  long requests = 0, helperCalls = 0, traceReads = 0, callbacks = 0;
  for (size_t t = 0; t < tallies.size(); ++t) {
    const Tally& tally = tallies[t];
    EXPECT_EQ(0, tally.mismatches) << "thread " << t << ", first: " << tally.first;
    EXPECT_EQ(tally.expectedCallbacks, tally.callbacks) << "thread " << t;
    (t < kRequestThreads ? requests : helperCalls) += tally.requests;
    traceReads += tally.traceReads;
    callbacks += tally.callbacks;
  }
  EXPECT_EQ(kRequestThreads * kRequestsPerThread, requests);
  EXPECT_EQ(unknownUrlsBefore, LoadController::UnknownUrls()) << "commands with a URL no Init gave";
  EXPECT_TRUE(TraceLockFree(kelvane.Get()));

  kelvane.Reset();
  factory.Reset();
  EXPECT_EQ(0, controller.LiveReferences()) << "every controller object released exactly once";
  EXPECT_EQ(0, controller.OverReleases());
  EXPECT_EQ(kelvanesBefore, census::Live(census::Kind::kKelvane));
  EXPECT_EQ(enumeratorsBefore, census::Live(census::Kind::kEnumerator));
  EXPECT_EQ(locksBefore, g_module.GetLockCount());
  EXPECT_EQ(S_OK, DllCanUnloadNow());
  const char* kind = GetParam() == COINIT_MULTITHREADED ? "MTA" : "STA";
  std::printf("[ LOAD     ] %s: %d threads; %ld requests from %d of them, %ld callbacks, %ld "
              "helper calls, %ld traces read, all well formed\n",
              kind, kRequestThreads + kHelperThreads, requests, kRequestThreads, callbacks,
              helperCalls, traceReads);
  figures::Add("requests under load, 16 request threads beside 8 helper threads", kind, requests);
  figures::Add("helper calls under load", kind, helperCalls);
}

INSTANTIATE_TEST_SUITE_P(Apartments, LoadTest,
                         testing::Values(static_cast<DWORD>(COINIT_APARTMENTTHREADED),
                                         static_cast<DWORD>(COINIT_MULTITHREADED)),
                         [](const testing::TestParamInfo<DWORD>& info) {
                           return info.param == COINIT_MULTITHREADED ? "MTA" : "STA";
                         });

}  // namespace
}  // namespace rel
