// The error trace: its exact format, the helpers that write it, and the
// completion of a failed request to the caller's callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/ScopedBstr.h"
#include "helperbase/SmartStruct.h"
#include "kelvane.h"
#include "tests/helperbase/HelperFixture.h"
#include "tests/helperbase/TestHelper.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/FakeCallback.h"

namespace {

const char kFile[] = "KelvaneImpl";

// A command target that may have an error source with a given text.
class Target : public ITavErrorSource {
 public:
  // `writesOnFailure`: a refused query still writes a pointer to the
  // target, with no reference for it (a peer that breaks COM's rules).
  explicit Target(const wchar_t* text, bool hasSource = true, bool writesOnFailure = false)
      : text_(text), hasSource_(hasSource), writesOnFailure_(writesOnFailure) {}
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    *ppv = nullptr;
    if (InlineIsEqualGUID(iid, IID_IUnknown) ||
        (hasSource_ && InlineIsEqualGUID(iid, IID_ITavErrorSource))) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    if (writesOnFailure_) *ppv = this;
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override { return --refs; }
  STDMETHOD(GetErrorText)(BSTR* text) override {
    ++calls;
    *text = text_ ? SysAllocString(text_) : nullptr;
    return E_FAIL;  // not looked at
  }
  ULONG refs = 1;
  int calls = 0;

 private:
  const wchar_t* text_;
  bool hasSource_;
  bool writesOnFailure_;
};

// A command target whose error source notes, for each call made on it,
// whether the helper's lock was held at the time.
class ProbingTarget : public ITavErrorSource {
 public:
  ProbingTarget(TestHelper* helper, BSTR (*makeText)()) : helper_(helper), makeText_(makeText) {}
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    calls.push_back(std::string("QueryInterface") + Held());
    *ppv = nullptr;
    if (!InlineIsEqualGUID(iid, IID_ITavErrorSource)) return E_NOINTERFACE;
    *ppv = static_cast<ITavErrorSource*>(this);
    ++refs;
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override {
    calls.push_back(std::string("Release") + Held());
    return --refs;
  }
  STDMETHOD(GetErrorText)(BSTR* text) override {
    calls.push_back(std::string("GetErrorText") + Held());
    *text = makeText_();
    return S_OK;
  }
  ULONG refs = 1;
  std::vector<std::string> calls;

 private:
  const char* Held() { return helper_->LockHeldHere() ? " locked" : " free"; }
  TestHelper* helper_;
  BSTR (*makeText_)();
};

BSTR PlainText() { return SysAllocString(L"Busy. "); }
// A controller text that carries a null of its own: the text ends there.
BSTR TextWithANullInside() { return SysAllocStringLen(L"Busy. \0hidden", 13); }

class ErrorTraceTest : public HelperFixture<TestHelper> {};

TEST_F(ErrorTraceTest, SourceFileName) {
  EXPECT_STREQ("name", TestHelper::SourceFileName("a\\b\\name"));
  EXPECT_STREQ("name", TestHelper::SourceFileName("name"));
  EXPECT_STREQ("KelvaneImpl", TestHelper::SourceFileName(".\\KelvaneImpl"));
  EXPECT_STREQ("", TestHelper::SourceFileName("dir\\"));
}

TEST_F(ErrorTraceTest, RecordErrorWritesMessageColonAndLocation) {
  EXPECT_EQ(E_INVALIDARG, object_->RecordError(E_INVALIDARG, kFile, 456, L""));
  EXPECT_EQ(L":KelvaneImpl[456]; ", Trace());
  EXPECT_EQ(E_ABORT, object_->RecordError(E_ABORT, kFile, 283,
                                          L"UnpackNoOfTypes. Helper used before initialized"));
  EXPECT_EQ(L"UnpackNoOfTypes. Helper used before initialized:KelvaneImpl[283]; ", Trace());
  // The helper does not look at hr.
  EXPECT_EQ(S_OK, object_->RecordError(S_OK, TestHelper::SourceFileName("dir\\"), 12, L"m"));
  EXPECT_EQ(L"m:[12]; ", Trace());
}

TEST_F(ErrorTraceTest, LongMessageIsCutAt1023Characters) {
  std::wstring message(1500, L'x');
  object_->RecordError(E_FAIL, kFile, 7, message.c_str());
  EXPECT_EQ(std::wstring(1023, L'x') + L":KelvaneImpl[7]; ", Trace());
}

// A message is text: its "%" signs reach the trace as they stand, and
// nothing is read beyond the message.
TEST_F(ErrorTraceTest, APercentInAMessageIsText) {
  for (const wchar_t* message : {L"100%", L"%", L"50%% of %d", L"%x%c%u", L"%s and %ls", L"%1023d"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(message)));
    object_->RecordError(E_FAIL, kFile, 9, message);
    EXPECT_EQ(std::wstring(message) + L":KelvaneImpl[9]; ", Trace());
  }
  // The cut counts a "%" as one character, like any other.
  const std::wstring percents(1500, L'%');
  object_->RecordError(E_FAIL, kFile, 7, percents.c_str());
  EXPECT_EQ(std::wstring(1023, L'%') + L":KelvaneImpl[7]; ", Trace());
}

TEST_F(ErrorTraceTest, AppendErrorLocationExtendsTheTrace) {
  object_->RecordError(E_FAIL, kFile, 297, L"UnpackNoOfTypes. Invalid data");
  object_->AppendErrorLocation(kFile, 344);
  EXPECT_EQ(L"UnpackNoOfTypes. Invalid data:KelvaneImpl[297]; KelvaneImpl[344]; ", Trace());
}

TEST_F(ErrorTraceTest, RecordCommandErrorTakesTheControllersText) {
  Target withText(L"Controller says no. ");
  object_->RecordCommandError(&withText, kFile, 254);
  EXPECT_EQ(L"Controller says no. KelvaneImpl[254]; ", Trace());
  EXPECT_EQ(1, withText.calls);
  EXPECT_EQ(1u, withText.refs);  // the error source is released again

  Target noText(nullptr);
  object_->RecordCommandError(&noText, kFile, 254);
  EXPECT_EQ(L"KelvaneImpl[254]; ", Trace());

  Target noSource(L"never read", false);
  object_->RecordCommandError(&noSource, kFile, 254);
  EXPECT_EQ(L"KelvaneImpl[254]; ", Trace());
  EXPECT_EQ(0, noSource.calls);

  object_->RecordCommandError(nullptr, kFile, 429);
  EXPECT_EQ(L"KelvaneImpl[429]; ", Trace());
}

// The location entry follows the controller's text, not whatever its string
// holds after a null: a client reads the trace up to its first null.
TEST_F(ErrorTraceTest, TheLocationFollowsAControllerTextThatHoldsANull) {
  ProbingTarget target(object_, TextWithANullInside);
  object_->RecordCommandError(&target, kFile, 254);
  EXPECT_EQ(L"Busy. KelvaneImpl[254]; ", Trace());
  EXPECT_EQ(1u, target.refs);
}

// Only GetErrorText runs under the lock: the query for the error source, its
// release and the callback all run with the lock free, so an outside object
// that calls back into the component from another thread cannot deadlock.
TEST_F(ErrorTraceTest, OnlyGetErrorTextRunsUnderTheLock) {
  ProbingTarget target(object_, PlainText);
  object_->RecordCommandError(&target, kFile, 429);
  EXPECT_EQ((std::vector<std::string>{"QueryInterface free", "GetErrorText locked",
                                      "Release free"}),
            target.calls);
  EXPECT_EQ(L"Busy. KelvaneImpl[429]; ", Trace());

  FakeCallback callback;
  std::vector<std::string> heard;
  callback.hook = [&] { heard.push_back(object_->LockHeldHere() ? "OnResult locked" : "OnResult free"); };
  TavInParams rip = callback.Request();
  EXPECT_EQ(E_FAIL, object_->CompleteRequest(&rip, E_FAIL));
  EXPECT_EQ((std::vector<std::string>{"OnResult free"}), heard);
}

TEST_F(ErrorTraceTest, AFailedQueryGivesNoErrorSourceWhateverItWrote) {
  Target writes(L"never read", false, true);
  object_->RecordCommandError(&writes, kFile, 254);
  EXPECT_EQ(L"KelvaneImpl[254]; ", Trace());
  EXPECT_EQ(0, writes.calls);    // not asked for its text
  EXPECT_EQ(1u, writes.refs);    // and not released
}

TEST_F(ErrorTraceTest, RecordResultError) {
  CSmartStruct<TavOutParams> result;
  result.status = S_FALSE;
  object_->RecordError(E_FAIL, kFile, 1, L"earlier");
  EXPECT_EQ(S_FALSE, object_->RecordResultError(result, kFile, 270));
  EXPECT_EQ(L"earlier:KelvaneImpl[1]; ", Trace());  // success leaves it alone

  result.status = E_FAIL;
  result.data.vt = VT_I4;
  result.data.lVal = 5;
  EXPECT_EQ(E_FAIL, object_->RecordResultError(result, kFile, 270));
  EXPECT_EQ(L"Controller error, no errinfo available; KelvaneImpl[270]; ", Trace());

  result.data.vt = VT_BSTR;
  result.data.bstrVal = SysAllocString(L"Domain locked. ");
  EXPECT_EQ(E_FAIL, object_->RecordResultError(result, kFile, 438));
  EXPECT_EQ(L"Domain locked. KelvaneImpl[438]; ", Trace());

  result.Clear();
  result.status = E_ACCESSDENIED;
  result.data.vt = VT_BSTR;  // a null string: no head at all
  result.data.bstrVal = nullptr;
  EXPECT_EQ(E_ACCESSDENIED, object_->RecordResultError(result, kFile, 350));
  EXPECT_EQ(L"KelvaneImpl[350]; ", Trace());
}

TEST_F(ErrorTraceTest, CompleteRequestTellsTheCallback) {
  FakeCallback callback;
  callback.onResultReturns = E_FAIL;  // a failing callback changes nothing
  TavInParams rip = callback.Request(Sync, 42);

  // No trace yet: the copy is a VT_BSTR with a null string.
  EXPECT_EQ(E_ABORT, object_->CompleteRequest(&rip, E_ABORT));
  ASSERT_EQ(1u, callback.Results().size());
  EXPECT_EQ(E_ABORT, callback.Results()[0].status);
  EXPECT_EQ(VT_BSTR, callback.Results()[0].vt);
  EXPECT_EQ(L"<null>", callback.Results()[0].text);
  EXPECT_EQ(42u, callback.Results()[0].userDef);
  EXPECT_EQ(0u, callback.Results()[0].reserved);
  EXPECT_EQ(0, callback.Queries());  // used as the callback itself

  object_->RecordError(E_POINTER, kFile, 235, L"");
  rip.callType = Async;  // not looked at
  EXPECT_EQ(E_POINTER, object_->CompleteRequest(&rip, E_POINTER));
  ASSERT_EQ(2u, callback.Results().size());
  EXPECT_EQ(L":KelvaneImpl[235]; ", callback.Results()[1].text);
  EXPECT_EQ(L":KelvaneImpl[235]; ", Trace());  // unchanged

  EXPECT_EQ(E_FAIL, object_->CompleteRequest(nullptr, E_FAIL));
  rip.pCallback = nullptr;
  rip.riid = nullptr;
  EXPECT_EQ(E_FAIL, object_->CompleteRequest(&rip, E_FAIL));
  EXPECT_EQ(2u, callback.Results().size());
  EXPECT_EQ(1, callback.Refs());  // no reference kept or dropped
}

TEST_F(ErrorTraceTest, OutOfMemoryWhileWritingTheTrace) {
  object_->RecordError(E_FAIL, kFile, 1, L"old");
  {
    seam::ScopedFailure fail(1);  // replacing the trace
    EXPECT_EQ(E_INVALIDARG, object_->RecordError(E_INVALIDARG, kFile, 2, L"new"));
  }
  EXPECT_EQ(L"<null>", Trace());

  // A head and its location are one string: a head is never left without
  // its location for an outer level to append to.
  object_->RecordError(E_FAIL, kFile, 1, L"old");
  {
    seam::ScopedFailure fail(1);
    object_->RecordError(E_FAIL, kFile, 297, L"UnpackNoOfTypes. Invalid data");
    EXPECT_EQ(1, seam::AllocationsSinceArmed());
  }
  object_->AppendErrorLocation(kFile, 344);
  EXPECT_EQ(L"KelvaneImpl[344]; ", Trace());

  object_->RecordError(E_FAIL, kFile, 3, L"head");
  {
    seam::ScopedFailure fail(1);
    object_->AppendErrorLocation(kFile, 4);
  }
  EXPECT_EQ(L"head:KelvaneImpl[3]; ", Trace());

  // The controller's text and its location are one string as well.
  Target withText(L"Controller says no. ");
  {
    seam::ScopedFailure fail(2);  // the source's own copy of its text, then the trace
    object_->RecordCommandError(&withText, kFile, 254);
    EXPECT_EQ(2, seam::AllocationsSinceArmed());
  }
  EXPECT_EQ(1, withText.calls);
  EXPECT_EQ(L"<null>", Trace());
  object_->AppendErrorLocation(kFile, 264);
  EXPECT_EQ(L"KelvaneImpl[264]; ", Trace());

  CSmartStruct<TavOutParams> result;
  result.status = E_FAIL;
  {
    seam::ScopedFailure fail(1);
    EXPECT_EQ(E_FAIL, object_->RecordResultError(result, kFile, 5));
  }
  EXPECT_EQ(L"<null>", Trace());

  FakeCallback callback;
  callback.onResultReturns = E_FAIL;
  TavInParams rip = callback.Request(Sync, 1);
  object_->RecordError(E_FAIL, kFile, 6, L"t");
  {
    seam::ScopedFailure fail(1);  // the copy for the callback
    EXPECT_EQ(E_FAIL, object_->CompleteRequest(&rip, E_FAIL));
  }
  ASSERT_EQ(1u, callback.Results().size());
  EXPECT_EQ(L"<null>", callback.Results()[0].text);
  // Every path released the lock: this would hang otherwise.
  EXPECT_EQ(L"t:KelvaneImpl[6]; ", Trace());
}

}  // namespace
