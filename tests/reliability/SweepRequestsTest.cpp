// The requests under allocation failure, each on an initialised component
// with a callback in the request: at every failing allocation the result is
// the documented success or a failure, the callback hears exactly of the
// failures that are completed to it, and the component keeps working.
#include <gtest/gtest.h>

#include <map>

#include "tests/reliability/ConnectedFixture.h"
#include "tests/support/Sweep.h"
#include "tests/reliability/TraceGrammar.h"
#include "tests/support/DebugOutputCapture.h"

namespace rel {
namespace {

// Drives component requests through sweeps of failing allocations. Each run notes the callback
// count and the trace, arms the fault only around the calls under test, disarms it and then checks
// status, outputs, trace and callback. The order matters: the callback's text is compared with the
// live trace, so that check comes before ExpectUsable and any further request. PutTrace at the end
// gives the next run the same starting trace, which the grammars and the fixed trace texts rely
// on.
class RequestSweep : public ConnectedFixture {
 protected:
  // The callback calls of this run: none, or one with `hr` and a copy of the
  // trace (null when that copy could not be made).
  void ExpectToldAtMostOnce(int callsBefore, HRESULT hr, bool mayBeTold) {
    // Counts only this run's calls: with 4 calls before and 5 now, told is 1. A count of 0 ends
    // the check quietly, while 2 fails the limit below and then returns.
    const int told = callback_.Calls() - callsBefore;
    EXPECT_LE(told, mayBeTold ? 1 : 0);
    if (told != 1) return;
    const CallbackResult r = callback_.Last();
    EXPECT_EQ(hr, r.status);
    EXPECT_EQ(77u, r.userDef);
    EXPECT_EQ(0u, r.reserved);
    EXPECT_EQ(VT_BSTR, r.vt);
    const Trace trace = ReadTrace(kelvane_.Get());
    EXPECT_TRUE(r.text == L"<null>" || Trace(r.text) == trace) << Show(trace);
  }
};

// Next(1) to the end; a copy that fails leaves the position at that name,
// so asking again goes on where it failed.
Names NextEachRetrying(IEnumTypeNames* e) {
  // The result holds what was read so far, so a list that stops early shows up as a mismatch in
  // the caller's comparison.
  Names names;
  int failures = 0;
  for (;;) {
    BSTR slot = nullptr;
    // 99 is a value no single fetch can give, so the zero checks below prove that the call wrote
    // the count itself.
    ULONG fetched = 99;
    const HRESULT hr = e->RemNext(1, &slot, &fetched);
    // The counter moves only when the status is E_OUTOFMEMORY, and only the first such failure is
    // retried. A second one falls through to the branch below, fails the S_FALSE check and
    // returns, so a lasting failure cannot loop for ever.
    if (hr == E_OUTOFMEMORY && failures++ == 0) {
      EXPECT_EQ(0u, fetched);
      EXPECT_EQ(nullptr, slot);
      continue;
    }
    if (hr != S_OK) {
      EXPECT_EQ(S_FALSE, hr);
      EXPECT_EQ(0u, fetched);
      return names;
    }
    ScopedBstr owned(slot);
    // The explicit length keeps a name whole even if it contains a null character.
    names.emplace_back(owned.Get(), owned.Length());
  }
}

// Fills the structure with recognisable values, so that a failed call can be shown to have left it
// alone. The -2 in noOfElts goes in with the request and comes back as 1000 when the thousand
// names are delivered.
TavRetrievalParams RetrieveAll() {
  TavRetrievalParams ret;
  ret.mark = 0xAAAA;
  for (unsigned long& c : ret.cursor.cursor) c = 9;
  ret.noOfElts = -2;
  ret.bLast = 0x55;
  return ret;
}

TEST_F(RequestSweep, GetAllTypeNamesOfAThousandThenNextOverAll) {
  const Names names = NumberedNames(1000);
  fake_.AnswerText(S_OK, PackNames(names).c_str());
  TavInParams rip = callback_.Request(Sync, 77);
  // Lists the traces a run may leave. Message and Outer combine, so "Can't create enum
  // object!:KelvaneImpl[165]; KelvaneImpl[264]; " is accepted. Earlier(Trace()) admits the
  // untouched starting trace, which a successful run needs.
  const TraceGrammar grammar = TraceGrammar()
                                   .Message(L"", 254)  // no memory for the command's texts
                                   .Message(L"UnpackTypeNames. Empty VARIANT", 144)
                                   .Message(L"Can't create enum object!", 165)
                                   .Message(L"", 173)
                                   .Message(L"", 184)
                                   .Outer(264)
                                   .Earlier(Trace())
                                   .AllowCutShort();
  // Lives outside the lambda so that it adds up over the whole sweep.
  std::map<HRESULT, int> outcomes;
  seam::Sweep("GetAllTypeNames of 1,000 names, then Next over all", [&](seam::Injection& fault) {
    const int calls = callback_.Calls();
    const Trace before = ReadTrace(kelvane_.Get());
    TavRetrievalParams ret = RetrieveAll();
    ComPtr<IEnumTypeNames> e;
    Names read;
    fault.Arm();
    const HRESULT hr = kelvane_->GetAllTypeNames(&rip, &ret, e.Receive());
    // Reading happens while the fault is still armed, so the copies made by RemNext are swept too.
    // It needs S_OK, because after a failure there is no enumerator to read.
    if (hr == S_OK) read = NextEachRetrying(e.Get());
    // Disarmed before the checks, since reading the trace and reporting a failure may allocate as
    // well.
    fault.Disarm();

    EXPECT_TRUE(OneOf(hr, {S_OK, E_OUTOFMEMORY, E_FAIL})) << std::hex << hr;
    ++outcomes[hr];
    if (hr == S_OK) {
      // Holds also for runs in which one RemNext failed: the retry must neither skip nor repeat a
      // name.
      EXPECT_EQ(names, read);
      EXPECT_EQ(1000u, ret.mark);
      EXPECT_EQ(1000, ret.noOfElts);
      EXPECT_EQ(1, ret.bLast);
    } else {
      EXPECT_FALSE(e);
      EXPECT_EQ(0xAAAAu, ret.mark);
      EXPECT_EQ(-2, ret.noOfElts);
      EXPECT_EQ(0x55, ret.bLast);
    }
    // The cursor is not written on success or on failure, so this check stands outside both
    // branches.
    EXPECT_EQ(9u, ret.cursor.cursor[3]);
    EXPECT_TRUE(grammar.Accepts(ReadTrace(kelvane_.Get())));
    // Only a failure found before the send is completed to the callback.
    ExpectToldAtMostOnce(calls, hr, hr == E_OUTOFMEMORY);
    e.Reset();

    ExpectUsable(kelvane_.Get());
    PutTrace(kelvane_.Get(), before);
    TavRetrievalParams normal = RetrieveAll();
    ComPtr<IEnumTypeNames> again;
    // Passes no request parameters, so callback_ is not involved, and with memory available again
    // the full list must come back.
    ASSERT_EQ(S_OK, kelvane_->GetAllTypeNames(nullptr, &normal, again.Receive()));
    EXPECT_EQ(names, NextAll(again.Get(), 256).names);
  });
  // Every name's copy failed once in Unpack and once in Next; the answer's
  // own text failing makes the one empty answer.
  EXPECT_GE(outcomes[E_OUTOFMEMORY], 1000);
  // The tally records the status of GetAllTypeNames, not of RemNext. A run whose failure hit a
  // copy in RemNext therefore counts as S_OK here.
  EXPECT_GE(outcomes[S_OK], 1000);
  EXPECT_EQ(1, outcomes[E_FAIL]);
}

TEST_F(RequestSweep, GetNoOfTypesSync) {
  fake_.AnswerText(S_OK, L"1234");
  TavInParams rip = callback_.Request(Sync, 77);
  const TraceGrammar grammar = TraceGrammar()
                                   .Message(L"", 333)
                                   .Message(L"CKelvane::UnpackNoOfTypes. Empty VARIANT", 293)
                                   .Outer(344)
                                   .Earlier(Trace())
                                   .AllowCutShort();
  seam::Sweep("GetNoOfTypes, synchronous", [&](seam::Injection& fault) {
    const int calls = callback_.Calls();
    const Trace before = ReadTrace(kelvane_.Get());
    long n = -7;
    fault.Arm();
    const HRESULT hr = kelvane_->GetNoOfTypes(&rip, &n);
    fault.Disarm();
    EXPECT_TRUE(OneOf(hr, {S_OK, E_OUTOFMEMORY, E_FAIL})) << std::hex << hr;
    // The count is written only on success: 1234 then, and the initial -7 after E_OUTOFMEMORY or
    // E_FAIL.
    EXPECT_EQ(hr == S_OK ? 1234 : -7, n);
    EXPECT_TRUE(grammar.Accepts(ReadTrace(kelvane_.Get())));
    // E_FAIL sets the limit to zero calls: that failure comes back through the return value alone.
    ExpectToldAtMostOnce(calls, hr, hr == E_OUTOFMEMORY);
    ExpectUsable(kelvane_.Get());
    PutTrace(kelvane_.Get(), before);
    EXPECT_EQ(S_OK, kelvane_->GetNoOfTypes(nullptr, &n));
  });
}

TEST_F(RequestSweep, GetNoOfTypesAsync) {
  fake_.AnswerText(S_OK, L"1234");
  TavInParams rip = callback_.Request(Async, 77);
  // Smaller than the synchronous grammar: the answer is not unpacked within this call, so there
  // are no unpacking heads and no outer entry. E_FAIL is missing from the accepted results for the
  // same reason.
  const TraceGrammar grammar = TraceGrammar().Message(L"", 333).Earlier(Trace()).AllowCutShort();
  seam::Sweep("GetNoOfTypes, asynchronous", [&](seam::Injection& fault) {
    const int calls = callback_.Calls();
    const Trace before = ReadTrace(kelvane_.Get());
    long n = -7;
    fault.Arm();
    const HRESULT hr = kelvane_->GetNoOfTypes(&rip, &n);
    fault.Disarm();
    EXPECT_TRUE(OneOf(hr, {S_OK, E_OUTOFMEMORY})) << std::hex << hr;
    // Stays -7 even on S_OK, because an accepted asynchronous request does not write the count.
    EXPECT_EQ(-7, n);
    EXPECT_TRUE(grammar.Accepts(ReadTrace(kelvane_.Get())));
    // On S_OK no call at all is allowed, so the test depends on fake_ accepting the request
    // without delivering an answer to the callback.
    ExpectToldAtMostOnce(calls, hr, hr == E_OUTOFMEMORY);
    ExpectUsable(kelvane_.Get());
    PutTrace(kelvane_.Get(), before);
  });
}

TEST_F(RequestSweep, SaveAs) {
  // A trace with text in it makes both an overwrite and a clearing visible.
  SetTrace(kelvane_.Get(), L"an earlier failure");
  ScopedBstr file = MakeBstr(L"backup.cfg");
  TavInParams rip = callback_.Request(Sync, 77);
  DebugOutputCapture debugger;
  seam::Sweep("SaveAs", [&](seam::Injection& fault) {
    const int calls = callback_.Calls();
    const Trace before = ReadTrace(kelvane_.Get());
    const size_t sent = fake_.Sent().size();
    fault.Arm();
    const HRESULT hr = kelvane_->SaveAs(&rip, file.Get());
    fault.Disarm();
    EXPECT_TRUE(OneOf(hr, {S_OK, E_OUTOFMEMORY})) << std::hex << hr;
    // A failed allocation must stop the request before it is sent: from 3 sent commands, S_OK
    // gives 4 and E_OUTOFMEMORY leaves 3.
    EXPECT_EQ(hr == S_OK ? sent + 1 : sent, fake_.Sent().size());
    if (hr == S_OK) {
      EXPECT_EQ(L"-File \"backup.cfg\" -Mode Normal", fake_.LastSent().argument);
    }
    // SaveAs never touches the trace, and writes to the debugger only for
    // its two messages.
    EXPECT_EQ(Trace(L"an earlier failure"), ReadTrace(kelvane_.Get()));
    EXPECT_TRUE(debugger.Pieces().empty());
    ExpectToldAtMostOnce(calls, hr, hr == E_OUTOFMEMORY);
    ExpectUsable(kelvane_.Get());
    PutTrace(kelvane_.Get(), before);
  });
}

TEST_F(RequestSweep, Reset) {
  TavInParams rip = callback_.Request(Sync, 77);
  const TraceGrammar grammar = TraceGrammar().Message(L"", 429).Earlier(Trace()).AllowCutShort();
  seam::Sweep("Reset", [&](seam::Injection& fault) {
    const int calls = callback_.Calls();
    const Trace before = ReadTrace(kelvane_.Get());
    fault.Arm();
    const HRESULT hr = kelvane_->Reset(&rip);
    fault.Disarm();
    // E_FAIL is not accepted here, so running out of memory has to be reported as such.
    EXPECT_TRUE(OneOf(hr, {S_OK, E_OUTOFMEMORY})) << std::hex << hr;
    EXPECT_TRUE(grammar.Accepts(ReadTrace(kelvane_.Get())));
    ExpectToldAtMostOnce(calls, hr, hr == E_OUTOFMEMORY);
    ExpectUsable(kelvane_.Get());
    PutTrace(kelvane_.Get(), before);
    EXPECT_EQ(S_OK, kelvane_->Reset(nullptr));
  });
}

TEST_F(RequestSweep, SubscribeAndUnsubscribeWithACallback) {
  SetTrace(kelvane_.Get(), L"an earlier failure");
  TavInParams prin = callback_.Request(Async, 77);
  ComPtr<ITavSubscribe> subscribe;
  ASSERT_EQ(S_OK, kelvane_->QueryInterface(IID_ITavSubscribe, subscribe.ReceiveVoid()));
  seam::Sweep("Subscribe and Unsubscribe with a callback", [&](seam::Injection& fault) {
    const int calls = callback_.Calls();
    const Trace before = ReadTrace(kelvane_.Get());
    // An arbitrary start value that must survive, as Subscribe is not implemented and hands out no
    // cookie.
    unsigned long cookie = 0xC00C1E;
    fault.Arm();
    const HRESULT subscribed = subscribe->Subscribe(&prin, nullptr, &cookie);
    // Both calls share one armed stretch, so the sweep also reaches allocations made by the second
    // call after the first went through.
    const HRESULT unsubscribed = subscribe->Unsubscribe(&prin, 5);
    fault.Disarm();
    EXPECT_EQ(E_NOTIMPL, subscribed);
    EXPECT_EQ(E_NOTIMPL, unsubscribed);
    EXPECT_EQ(0xC00C1Eu, cookie);
    EXPECT_EQ(Trace(L"an earlier failure"), ReadTrace(kelvane_.Get()));
    // Exactly two calls are required, unlike the at-most-once rule of the other tests. It is an
    // ASSERT because the loop below indexes the last two results.
    ASSERT_EQ(calls + 2, callback_.Calls()) << "each is told once, also without memory";
    for (int i = 1; i <= 2; ++i) {
      // Walks back from the newest result: with 6 calls in total it reads index 5, then 4.
      const CallbackResult r = callback_.Results()[callback_.Calls() - i];
      EXPECT_EQ(E_NOTIMPL, r.status);
      EXPECT_EQ(77u, r.userDef);
      EXPECT_EQ(VT_BSTR, r.vt);
      EXPECT_TRUE(r.text == L"an earlier failure" || r.text == L"<null>");
    }
    ExpectUsable(kelvane_.Get());
    PutTrace(kelvane_.Get(), before);
  });
}

}  // namespace
}  // namespace rel
