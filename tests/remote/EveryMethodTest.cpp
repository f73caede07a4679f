// Every method of the component and its enumerator, called on an object that
// a single-threaded apartment made and handed to the multithreaded one,
// answers exactly as it does in process: the same results, out-parameters,
// error traces and callback calls. Each case runs twice on a new object, in
// process on the STA and through the proxy from the MTA, and writes what it
// saw into one text; the two texts must be equal.
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "com/ScopedBstr.h"
#include "tests/support/FakeCallback.h"
#include "tests/remote/RemoteSupport.h"

namespace {

// Collects one run of a case as a single line of name=value text, each method returning the log so
// that calls chain. A chain such as log("sync", call).Value("count", count) relies on the call on
// the left finishing before the count on its right is read. Write nothing here that differs from
// run to run, such as an address or a time, since two logs are compared character by character.
class Log {
 public:
  Log& operator()(const char* what, HRESULT hr) {
    // The stream goes back to decimal after the hex code; otherwise later Value entries would
    // print in hex too.
    m_text << what << "=0x" << std::hex << static_cast<unsigned long>(hr) << std::dec << " ";
    return *this;
  }
  Log& Value(const char* what, long long value) {
    m_text << what << "=" << value << " ";
    return *this;
  }
  Log& Text(const char* what, const wchar_t* text) {
    m_text << what << "=\"";
    // A null string and an empty one must stay distinguishable, so null prints as "<null>" and
    // empty as nothing between the quotes.
    if (!text) {
      m_text << "<null>";
    } else {
      // Anything outside ASCII becomes '?', so two different non-ASCII characters log alike.
      for (; *text; ++text) m_text << (*text < 128 ? static_cast<char>(*text) : '?');
    }
    m_text << "\" ";
    return *this;
  }
  std::string str() const { return m_text.str(); }

 private:
  std::ostringstream m_text;
};

// Reads the error trace through the object's ITavHelperBase. On the proxy this query and call
// cross the apartments as well. Cases call it straight after the step of interest, before another
// call can replace the trace.
void LogTrace(IKelvane* kelvane, Log& log) {
  ComPtr<ITavHelperBase> helper;
  ComPtr<IKelvane>(kelvane).As(IID_ITavHelperBase, &helper);
  ScopedBstr trace;
  log("GetLastErrorInfo", helper->GetLastErrorInfo(trace.Receive())).Text("trace", trace.Get());
}

// Builds a real BSTR for the call: marshaling reads the length stored in front of the text, which
// a plain wide literal does not have.
HRESULT Init(IKelvane* kelvane, const wchar_t* url) {
  ScopedBstr text;
  text.Assign(url);
  return kelvane->Init(text.Get());
}

// Fills the whole structure with one byte before setting the mode, so a 4-byte field that a method
// leaves alone reads 0x5A5A5A5A, logged as 1515870810, in both runs. Uninitialised memory would
// differ between them instead.
TavRetrievalParams Retrieval(long mode) {
  TavRetrievalParams retrieval;
  std::memset(&retrieval, 0x5A, sizeof(retrieval));  // unwritten fields show
  retrieval.noOfElts = mode;
  return retrieval;
}

// Called after refused requests too, where it records whether the failed call cleared the fields
// or left the fill pattern.
void LogRetrieval(const TavRetrievalParams& r, Log& log) {
  log.Value("mark", r.mark).Value("noOfElts", r.noOfElts).Value("bLast", r.bLast)
      .Value("cursor0", r.cursor.cursor[0]);
}

// Drains the enumerator in batches of `batch`, logging each call.
void LogDrain(IEnumTypeNames* names, ULONG batch, Log& log) {
  // Normally ends at S_FALSE or a failure; the bound of 100 calls only keeps an enumerator that
  // never reports its end from hanging the test.
  for (int guard = 0; guard < 100; ++guard) {
    // Eight slots, so `batch` must not exceed 8.
    BSTR got[8];
    // Every slot starts with a pointer no enumerator would return, so a slot that was written,
    // even with null, can be told from one left alone.
    for (BSTR& slot : got) slot = reinterpret_cast<BSTR>(static_cast<uintptr_t>(0xBAD));
    ULONG fetched = 77;
    const HRESULT hr = names->RemNext(batch, got, &fetched);
    log("RemNext", hr).Value("fetched", fetched);
    // Leaves before touching the slots: after a failure they may still hold the marker, which must
    // not be treated as a string.
    if (FAILED(hr)) return;
    for (ULONG i = 0; i < fetched; ++i) log.Text("name", ScopedBstr(got[i]).Get());
    // Slots past the fetched ones are never written.
    for (ULONG i = fetched; i < batch; ++i) log.Value("untouched", got[i] == reinterpret_cast<BSTR>(0xBAD));
    if (hr == S_FALSE) return;
  }
}

// The count is logged first, and the details only if a call came. For an asynchronous request,
// wait for the answer before calling this, or the count depends on timing and the two texts can
// differ.
void LogCallback(const FakeCallback& callback, Log& log) {
  log.Value("calls", callback.Calls());
  if (!callback.Calls()) return;
  // Works on its own copy, so status, text and userDef all come from the same call, and the text
  // stays alive while it is logged.
  const CallbackResult last = callback.Last();
  log("status", last.status).Text("data", last.text.c_str()).Value("userDef", last.userDef);
}

// The VARIANT only borrows the string of `text`: it must not outlive it, and must not be passed to
// VariantClear, which would free a string that `text` still holds.
VARIANT Bstr(const ScopedBstr& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text.Get();
  return v;
}

// A case's `run` is called twice, on different objects and from different threads, so it must set
// up all it needs, Init included, and keep nothing between calls.
struct Case {
  const char* name;
  std::function<void(IKelvane*, Log&)> run;
};

// Built on first use and kept for the whole program, so references to its elements stay valid and
// it is ready whenever the test framework asks for its size. Tests are numbered by position: a
// case inserted in the middle renumbers those after it.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"Init: good, bad and unknown URLs",
       [](IKelvane* k, Log& log) {
         log("bad", Init(k, L"nonsense"));
         LogTrace(k, log);
         log("unknown controller", Init(k, L"/nosuch/CONFIG/Axes"));
         LogTrace(k, log);
         log("good", Init(k, L"/demo/CONFIG/Axes"));
         log("other controller", Init(k, L"/other/CONFIG/Axes"));
         LogTrace(k, log);
       }},
      {"GetNoOfTypes: before Init, null count, sync",
       [](IKelvane* k, Log& log) {
         // No count of types can be -5, so the logged value tells whether a failing call wrote to
         // it.
         long count = -5;
         log("before Init", k->GetNoOfTypes(nullptr, &count)).Value("count", count);
         LogTrace(k, log);
         // Unlike the null interface and string pointers in BoundaryDifferenceTest, a null count
         // must get the same answer on both sides.
         log("null count", k->GetNoOfTypes(nullptr, nullptr));
         LogTrace(k, log);
         Init(k, L"/demo/CONFIG/Axes");
         log("sync", k->GetNoOfTypes(nullptr, &count)).Value("count", count);
       }},
      {"GetNoOfTypes: a callback told of failures, a foreign riid",
       [](IKelvane* k, Log& log) {
         ComPtr<FakeCallback> callback = FakeCallback::Make();
         TavInParams rip = callback->Request(Async, 42);
         // Request supplies the callback and its userDef; only the call type is changed, giving a
         // synchronous request that still carries a callback.
         rip.callType = Sync;
         long count = -5;
         log("uninitialised", k->GetNoOfTypes(&rip, &count)).Value("count", count);
         LogCallback(*callback.Get(), log);
         // The callback answers IUnknown, so the proxy can marshal it and the object itself gets
         // to judge the riid. With an interface the callback lacks, the call would fail before
         // reaching the object.
         rip.riid = const_cast<GUID*>(&IID_IUnknown);
         log("foreign riid", k->GetNoOfTypes(&rip, &count));
         LogTrace(k, log);
         LogCallback(*callback.Get(), log);
       }},
      {"GetNoOfTypes: asynchronous",
       [](IKelvane* k, Log& log) {
         Init(k, L"/demo/CONFIG/Programs");
         ComPtr<FakeCallback> callback = FakeCallback::Make();
         TavInParams rip = callback->Request(Async, 7);
         long count = -5;
         log("async", k->GetNoOfTypes(&rip, &count)).Value("count", count);
         // Waiting comes before LogCallback so that the number of calls is settled when it is
         // logged.
         log.Value("answered", callback->WaitForCalls(1, kWaitMs));
         LogCallback(*callback.Get(), log);
       }},
      {"GetAllTypeNames and the enumerator",
       [](IKelvane* k, Log& log) {
         Init(k, L"/demo/CONFIG/Signals");
         TavRetrievalParams retrieval = Retrieval(-2);
         ComPtr<IEnumTypeNames> names;
         log("sync", k->GetAllTypeNames(nullptr, &retrieval, names.Receive()));
         LogRetrieval(retrieval, log);
         LogDrain(names.Get(), 7, log);
         // The drain left the enumerator at its end, so it is rewound before Skip; otherwise there
         // would be nothing to skip.
         log("Reset", names->Reset());
         log("Skip 3", names->Skip(3));
         log("Sort natural", names->Sort(6));
         log("Filter digits", names->Filter(2));
         LogDrain(names.Get(), 4, log);
         log("Skip past end", names->Skip(1000));
         log("Reset", names->Reset());
         ComPtr<IEnumTypeNames> clone;
         // Cloned while the filter is on. The original is then unfiltered and the clone sorted and
         // drained, which records whether the two share any state.
         log("Clone", names->Clone(clone.Receive()));
         log("UnFilter", names->UnFilter());
         log("Sort descending", clone->Sort(4));
         LogDrain(clone.Get(), 8, log);
         log("Sort bad mode", names->Sort(99));
       }},
      {"RemNext: zero, null array, null count",
       [](IKelvane* k, Log& log) {
         Init(k, L"/demo/CONFIG/Axes");
         TavRetrievalParams retrieval = Retrieval(-2);
         ComPtr<IEnumTypeNames> names;
         k->GetAllTypeNames(nullptr, &retrieval, names.Receive());
         BSTR got[4] = {};
         ULONG fetched = 99;
         log("zero", names->RemNext(0, got, &fetched)).Value("fetched", fetched);
         fetched = 99;
         log("null array", names->RemNext(3, nullptr, &fetched)).Value("fetched", fetched);
         // By COM's enumerator convention the count may be null only when one item is asked for,
         // hence the pair of calls with 3 and with 1.
         log("null count of 3", names->RemNext(3, got, nullptr));
         // The name logged here also shows whether the calls before it moved the position.
         log("null count of 1", names->RemNext(1, got, nullptr)).Text("name", ScopedBstr(got[0]).Get());
       }},
      {"GetAllTypeNames: refused requests",
       [](IKelvane* k, Log& log) {
         TavRetrievalParams retrieval = Retrieval(-2);
         ComPtr<IEnumTypeNames> names;
         log("before Init", k->GetAllTypeNames(nullptr, &retrieval, names.Receive()));
         LogTrace(k, log);
         Init(k, L"/demo/CONFIG/Axes");
         log("null retrieval", k->GetAllTypeNames(nullptr, nullptr, names.Receive()));
         LogTrace(k, log);
         // Filled afresh before each logged request, because a refused call may have cleared the
         // fields, the mode among them.
         retrieval = Retrieval(10);
         log("mode 10", k->GetAllTypeNames(nullptr, &retrieval, names.Receive()))
             .Value("names", names.Get() != nullptr);
         LogRetrieval(retrieval, log);
         LogTrace(k, log);
         ComPtr<FakeCallback> callback = FakeCallback::Make();
         TavInParams rip = callback->Request(Async, 3);
         retrieval = Retrieval(-2);
         log("async", k->GetAllTypeNames(&rip, &retrieval, names.Receive()))
             .Value("names", names.Get() != nullptr);
         LogRetrieval(retrieval, log);
         log.Value("answered", callback->WaitForCalls(1, kWaitMs));
         log("status", callback->Last().status).Value("userDef", callback->Last().userDef);
       }},
      {"UnpackTypeNames and UnpackNoOfTypes",
       [](IKelvane* k, Log& log) {
         ScopedBstr list, twelve, junk;
         // Split at its tabs this is "A", "B", an empty piece and "C"; the drain below shows what
         // becomes of the empty one.
         list.Assign(L"A\tB\t\tC");
         twelve.Assign(L"12");
         junk.Assign(L"abc");
         TavRetrievalParams retrieval = Retrieval(0);
         ComPtr<IEnumTypeNames> names;
         long count = -5;
         log("names before Init", k->UnpackTypeNames(Bstr(list), &retrieval, names.Receive()));
         // Two faults at once, no Init and a null count; the result and trace show which is
         // reported.
         log("count null before Init", k->UnpackNoOfTypes(Bstr(twelve), nullptr));
         LogTrace(k, log);
         Init(k, L"/demo/CONFIG/Axes");
         VARIANT number;
         VariantInit(&number);
         number.vt = VT_I4;
         number.lVal = 3;
         log("names of a number", k->UnpackTypeNames(number, &retrieval, names.Receive()));
         LogRetrieval(retrieval, log);
         LogTrace(k, log);
         log("names, null retrieval", k->UnpackTypeNames(Bstr(list), nullptr, names.Receive()));
         LogTrace(k, log);
         // `retrieval` is not refilled between these calls, so what is logged next also includes
         // whatever the earlier ones wrote.
         log("names", k->UnpackTypeNames(Bstr(list), &retrieval, names.Receive()));
         LogRetrieval(retrieval, log);
         LogDrain(names.Get(), 8, log);
         log("count of junk", k->UnpackNoOfTypes(Bstr(junk), &count)).Value("count", count);
         LogTrace(k, log);
         log("count", k->UnpackNoOfTypes(Bstr(twelve), &count)).Value("count", count);
         log("count null", k->UnpackNoOfTypes(Bstr(twelve), nullptr));
         LogTrace(k, log);
       }},
      {"SaveAs and Reset",
       [](IKelvane* k, Log& log) {
         ScopedBstr evil, fine;
         evil.Assign(L"C:\\evil");
         fine.Assign(L"remote-copy");
         log("SaveAs before Init", k->SaveAs(nullptr, fine.Get()));
         log("Reset before Init", k->Reset(nullptr));
         LogTrace(k, log);
         // No other case here uses this URL, which keeps this case's Reset and saves apart from
         // the names the others log.
         Init(k, L"/demo/CONFIG/Spare");
         log("SaveAs to a path", k->SaveAs(nullptr, evil.Get()));
         log("SaveAs null name", k->SaveAs(nullptr, nullptr));
         log("Reset", k->Reset(nullptr));
         LogTrace(k, log);
       }},
      {"Subscribe and Unsubscribe",
       [](IKelvane* k, Log& log) {
         ComPtr<ITavSubscribe> subscribe;
         ComPtr<IKelvane>(k).As(IID_ITavSubscribe, &subscribe);
         // A marker that prints as 12586014 if Subscribe leaves the cookie unwritten.
         unsigned long cookie = 0xC00C1E;
         TavEventParams events = {nullptr, nullptr, 1, 2, 3, NoData};
         log("Subscribe, no prin", subscribe->Subscribe(nullptr, &events, &cookie))
             .Value("cookie", cookie);
         log("Subscribe, no pRep", subscribe->Subscribe(nullptr, nullptr, &cookie));
         ComPtr<FakeCallback> callback = FakeCallback::Make();
         TavInParams prin = callback->Request(Async, 11);
         log("Unsubscribe with a callback", subscribe->Unsubscribe(&prin, 5));
         LogCallback(*callback.Get(), log);
         prin.riid = const_cast<GUID*>(&IID_IUnknown);  // one the callback answers
         log("Subscribe, foreign riid", subscribe->Subscribe(&prin, &events, &cookie))
             .Value("cookie", cookie);
         LogTrace(k, log);
       }},
      {"SetLastErrorInfo and GetLastErrorInfo",
       [](IKelvane* k, Log& log) {
         ComPtr<ITavHelperBase> helper;
         ComPtr<IKelvane>(k).As(IID_ITavHelperBase, &helper);
         ScopedBstr abc;
         abc.Assign(L"abc");
         VARIANT text = Bstr(abc);
         log("text", helper->SetLastErrorInfo(&text));
         LogTrace(k, log);
         VARIANT number;
         VariantInit(&number);
         number.vt = VT_I4;
         log("number", helper->SetLastErrorInfo(&number));
         LogTrace(k, log);
         // The temporary ScopedBstr is gone after this line, which is harmless only because there
         // is no string to borrow. This is a VARIANT holding a null string, unlike the null
         // VARIANT pointer passed further down.
         VARIANT none = Bstr(ScopedBstr());
         log("null string", helper->SetLastErrorInfo(&none));
         LogTrace(k, log);
         log("null VARIANT", helper->SetLastErrorInfo(nullptr));
         LogTrace(k, log);
       }},
  };
  return cases;
}

// The parameter is an index into Cases(), which the test framework can print, unlike a structure
// holding a std::function.
class EveryMethodTest : public ::testing::TestWithParam<size_t> {};

// Each run has a scope of its own, so the first object is released before the second is made, and
// both go before `sta` leaves the apartment. `across` is filled on the other thread and read only
// after RunHandedOver returns; if the case never ran there, it stays empty and the comparison
// fails.
TEST_P(EveryMethodTest, AnswersFromTheMtaAsInProcess) {
  const Case& c = Cases()[GetParam()];
  ComApartment sta(COINIT_APARTMENTTHREADED);
  std::string inProcess, across;
  {
    ComPtr<IKelvane> kelvane = CreateKelvane();
    ASSERT_TRUE(kelvane);
    Log log;
    c.run(kelvane.Get(), log);
    inProcess = log.str();
  }
  {
    ComPtr<IKelvane> kelvane = CreateKelvane();
    ASSERT_TRUE(kelvane);
    RunHandedOver(kelvane.Get(), COINIT_MULTITHREADED, [&](IKelvane* remote) {
      Log log;
      c.run(remote, log);
      across = log.str();
    });
  }
  EXPECT_EQ(inProcess, across) << c.name;
}

// Range excludes its end, so the eleven cases give indices 0 to 10, and a new case is picked up
// without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, EveryMethodTest, ::testing::Range<size_t>(0, Cases().size()));

// What a boundary cannot carry, as the guide lists it: a null pointer where
// an interface or a string must come back, and a callback whose riid names
// an interface it does not answer (the proxy cannot marshal it as that).
TEST(BoundaryDifferenceTest, NullOutPointersAndUnanswerableCallbacksFailOnTheCallersSide) {
  ComApartment sta(COINIT_APARTMENTTHREADED);
  ComPtr<IKelvane> kelvane = CreateKelvane();
  ASSERT_TRUE(kelvane);
  Init(kelvane.Get(), L"/demo/CONFIG/Axes");
  RunHandedOver(kelvane.Get(), COINIT_MULTITHREADED, [&](IKelvane* remote) {
    // The marshaling code raises this error itself when a pointer that must not be null is null,
    // so the object never sees the call.
    const HRESULT nullRef = HRESULT_FROM_WIN32(RPC_X_NULL_REF_POINTER);
    TavRetrievalParams retrieval = Retrieval(-2);
    EXPECT_EQ(nullRef, remote->GetAllTypeNames(nullptr, &retrieval, nullptr));
    ComPtr<ITavHelperBase> helper;
    ASSERT_EQ(S_OK, remote->QueryInterface(IID_ITavHelperBase, helper.ReceiveVoid()));
    EXPECT_EQ(nullRef, helper->GetLastErrorInfo(nullptr));
    ComPtr<IEnumTypeNames> names;
    retrieval = Retrieval(-2);  // the refused call above cleared it
    ASSERT_EQ(S_OK, remote->GetAllTypeNames(nullptr, &retrieval, names.Receive()));
    // The enumerator that came is made in this apartment from the names of
    // the reply: it answers as in process, local interface included.
    EXPECT_EQ(E_POINTER, names->Clone(nullptr));
    ComPtr<ITavEnumInternal> internal;
    EXPECT_EQ(S_OK, names->QueryInterface(IID_ITavEnumInternal, internal.ReceiveVoid()));
    internal.Reset();
    // Handed to another apartment by the caller, it has the standard proxy.
    HandedOver<IEnumTypeNames> handed(names.Get(), IID_IEnumTypeNames);
    RunInApartment(COINIT_APARTMENTTHREADED, [&] {
      ComPtr<IEnumTypeNames> proxy = handed.Take();
      ASSERT_TRUE(proxy);
      // The same call gave E_POINTER on the enumerator itself; through a proxy the marshaling code
      // refuses it first.
      EXPECT_EQ(nullRef, proxy->Clone(nullptr));
      ComPtr<ITavEnumInternal> none;
      // ITavEnumInternal is answered only where the enumerator itself lives; it does not cross to
      // another apartment.
      EXPECT_EQ(E_NOINTERFACE, proxy->QueryInterface(IID_ITavEnumInternal, none.ReceiveVoid()));
    });
    ComPtr<FakeCallback> callback = FakeCallback::Make();
    TavInParams rip = callback->Request(Async, 0);
    // To marshal the callback, the proxy must query it for the interface that riid names. The
    // callback does not answer IKelvane, so the call ends there with E_NOINTERFACE and no callback
    // is made.
    rip.riid = const_cast<GUID*>(&IID_IKelvane);
    long count = -5;
    EXPECT_EQ(E_NOINTERFACE, remote->GetNoOfTypes(&rip, &count));
    EXPECT_EQ(0, callback->Calls());
    ScopedBstr trace;
    helper->GetLastErrorInfo(trace.Receive());
    EXPECT_FALSE(trace) << "nothing reached the object, so nothing was recorded";
  });
}

// A RemNext that fails in the crossing itself, before anything travels (a
// count too large for this side's buffer), answers a count of 0, never the
// caller's own value.
TEST(BoundaryDifferenceTest, ARemNextThatFailsInTheCrossingCountsNothing) {
  ComApartment sta(COINIT_APARTMENTTHREADED);
  ComPtr<IKelvane> kelvane = CreateKelvane();
  ASSERT_TRUE(kelvane);
  Init(kelvane.Get(), L"/demo/CONFIG/Axes");
  TavRetrievalParams retrieval = Retrieval(-2);
  ComPtr<IEnumTypeNames> names;
  ASSERT_EQ(S_OK, kelvane->GetAllTypeNames(nullptr, &retrieval, names.Receive()));
  HandedOver<IEnumTypeNames> handed(names.Get(), IID_IEnumTypeNames);
  RunInApartment(COINIT_MULTITHREADED, [&] {
    ComPtr<IEnumTypeNames> remote = handed.Take();
    ASSERT_TRUE(remote);
    // One slot is enough despite the huge count below, because the call must fail before it writes
    // any.
    BSTR got[1] = {};
    ULONG fetched = 99;
    // Times a 4-byte pointer this count is 0x100000004 bytes, which cut to 32 bits is 4, the size
    // of a single slot. The size therefore has to be checked before the multiplication can wrap.
    EXPECT_EQ(E_OUTOFMEMORY, remote->RemNext(0x40000001, got, &fetched));
    EXPECT_EQ(0u, fetched);
    EXPECT_EQ(nullptr, got[0]);
  });
}

}  // namespace
