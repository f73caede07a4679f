// Every way of writing the error trace, under allocation failure: a recorded
// message (with and without completion to a callback), a controller's error
// text after a failed send, a failure status, an appended outer location,
// and the client's own SetLastErrorInfo and GetLastErrorInfo. The trace is
// always well formed (or gone after a failed replacement) and the lock free.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/reliability/ConnectedFixture.h"
#include "tests/support/Sweep.h"
#include "tests/reliability/TraceGrammar.h"

namespace rel {
namespace {

class TraceSweep : public ConnectedFixture {
 protected:
  // One request under the sweep: its result must be `expected` or, when an
  // allocation failed, `expected` still or E_OUTOFMEMORY; the trace must be
  // `exact` when nothing failed and fit `grammar` otherwise.
  void SweepRequest(const char* scenario, const std::function<HRESULT(IKelvane*)>& request,
                    IKelvane* kelvane, HRESULT expected, const std::wstring& exact,
                    const TraceGrammar& grammar, bool completed) {
    seam::Sweep(scenario, [&](seam::Injection& fault) {
      const Trace before = ReadTrace(kelvane);
      const int calls = callback_.Calls();
      fault.Arm();
      const HRESULT hr = request(kelvane);
      fault.Disarm();
      EXPECT_TRUE(hr == expected || (fault.Injected() && hr == E_OUTOFMEMORY)) << std::hex << hr;
      const Trace trace = ReadTrace(kelvane);
      if (fault.Injected()) {
        EXPECT_TRUE(grammar.Accepts(trace));
      } else {
        EXPECT_EQ(Trace(exact), trace);
      }
      EXPECT_TRUE(TraceLockFree(kelvane));
      // A completed failure reaches the callback once with the trace as it
      // then stood (null if that copy could not be made).
      ASSERT_EQ(calls + (completed ? 1 : 0), callback_.Calls());
      if (completed) {
        const CallbackResult r = callback_.Last();
        EXPECT_EQ(hr, r.status);
        EXPECT_EQ(77u, r.userDef);
        EXPECT_TRUE(r.text == L"<null>" || Trace(r.text) == trace);
      }
      // Usable afterwards: the same request gives the same result in full.
      EXPECT_EQ(expected, request(kelvane));
      EXPECT_EQ(Trace(exact), ReadTrace(kelvane));
      PutTrace(kelvane, before);
    });
  }
};

TEST_F(TraceSweep, RecordedMessageCompletedToTheCallback) {
  ComPtr<IKelvane> fresh = NewKelvane();  // never initialised
  TavInParams rip = callback_.Request(Sync, 77);
  const wchar_t kMessage[] = L"GetNoOfTypes. Helper used before initialized.";
  SweepRequest(
      "RecordError, then CompleteRequest",
      [&](IKelvane* k) {
        long n = 0;
        return k->GetNoOfTypes(&rip, &n);
      },
      fresh.Get(), E_ABORT, std::wstring(kMessage) + L":KelvaneImpl[322]; ",
      TraceGrammar().Message(kMessage, 322).AllowCutShort(), true);
}

TEST_F(TraceSweep, ControllerTextAfterAFailedSend) {
  fake_.sendResult = 0x80040200;
  fake_.errorText = L"controller is down";
  TavInParams rip = callback_.Request(Sync, 77);
  SweepRequest(
      "RecordCommandError with the controller's text",
      [&](IKelvane* k) {
        TavRetrievalParams ret = {};
        ret.noOfElts = -2;
        ComPtr<IEnumTypeNames> e;
        return k->GetAllTypeNames(&rip, &ret, e.Receive());
      },
      kelvane_.Get(), 0x80040200, L"controller is downKelvaneImpl[254]; ",
      TraceGrammar()
          .Raw(L"controller is down", 254)
          .Raw(L"", 254)      // the controller's text could not be made
          .Message(L"", 254)  // the command's texts could not be made
          .AllowCutShort(),
      true);
}

TEST_F(TraceSweep, FailureStatusOfASynchronousAnswer) {
  fake_.AnswerText(0x80040201, L"domain is locked");
  SweepRequest(
      "RecordResultError",
      [&](IKelvane* k) { return k->Reset(nullptr); }, kelvane_.Get(), 0x80040201,
      L"domain is lockedKelvaneImpl[438]; ",
      TraceGrammar()
          .Raw(L"domain is locked", 438)
          .Raw(L"", 438)  // the answer's text could not be made: a null string
          .Message(L"", 429)
          .AllowCutShort(),
      false);
}

TEST_F(TraceSweep, OuterLocationAfterAFailedUnpack) {
  fake_.AnswerText(S_OK, L"abc");
  SweepRequest(
      "RecordError in Unpack, then AppendErrorLocation",
      [&](IKelvane* k) {
        long n = 0;
        return k->GetNoOfTypes(nullptr, &n);
      },
      kelvane_.Get(), E_FAIL, L"UnpackNoOfTypes. Invalid data:KelvaneImpl[297]; KelvaneImpl[344]; ",
      TraceGrammar()
          .Message(L"UnpackNoOfTypes. Invalid data", 297)
          .Message(L"CKelvane::UnpackNoOfTypes. Empty VARIANT", 293)
          .Message(L"", 333)
          .Outer(344)
          .AllowCutShort(),
      false);
}

TEST_F(TraceSweep, SetLastErrorInfo) {
  ComPtr<ITavHelperBase> helper;
  ASSERT_EQ(S_OK, kelvane_->QueryInterface(IID_ITavHelperBase, helper.ReceiveVoid()));
  ScopedBstr text = MakeBstr(L"set by the client");
  struct Case {
    const char* scenario;
    VARIANT value;
    HRESULT expected;
    Trace trace;
  };
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = 5;
  const Case cases[] = {
      {"SetLastErrorInfo with a string", LentBstr(text.Get()), S_OK, Trace(L"set by the client")},
      {"SetLastErrorInfo with a number", number, E_FAIL, Trace(L"")},
  };
  for (const Case& c : cases) {
    seam::Sweep(c.scenario, [&](seam::Injection& fault) {
      const Trace before = ReadTrace(kelvane_.Get());
      VARIANT value = c.value;
      fault.Arm();
      const HRESULT hr = helper->SetLastErrorInfo(&value);
      fault.Disarm();
      if (fault.Injected()) {
        // The old text is gone and no new one could be made.
        EXPECT_EQ(E_OUTOFMEMORY, hr);
        EXPECT_EQ(Trace(), ReadTrace(kelvane_.Get()));
      } else {
        EXPECT_EQ(c.expected, hr);
        EXPECT_EQ(c.trace, ReadTrace(kelvane_.Get()));
      }
      EXPECT_EQ(0, std::memcmp(&value, &c.value, sizeof value)) << "the VARIANT is not changed";
      EXPECT_TRUE(TraceLockFree(kelvane_.Get()));
      ExpectUsable(kelvane_.Get());
      PutTrace(kelvane_.Get(), before);
    });
  }
}

TEST_F(TraceSweep, GetLastErrorInfo) {
  SetTrace(kelvane_.Get(), L"a trace to copy");
  ComPtr<ITavHelperBase> helper;
  ASSERT_EQ(S_OK, kelvane_->QueryInterface(IID_ITavHelperBase, helper.ReceiveVoid()));
  seam::Sweep("GetLastErrorInfo", [&](seam::Injection& fault) {
    ScopedBstr copy;
    fault.Arm();
    const HRESULT hr = helper->GetLastErrorInfo(copy.Receive());
    fault.Disarm();
    EXPECT_EQ(S_OK, hr) << "reading cannot fail";
    if (fault.Injected()) {
      EXPECT_FALSE(copy);
    } else {
      EXPECT_EQ(L"a trace to copy", std::wstring(copy.Get()));
    }
    EXPECT_EQ(Trace(L"a trace to copy"), ReadTrace(kelvane_.Get()));
    EXPECT_TRUE(TraceLockFree(kelvane_.Get()));
  });
}

}  // namespace
}  // namespace rel
