// The request frame as every operation on it shows it: the callback identity
// check, what reaches SendCommand and how long the texts live, and running
// out of memory for the texts.
#include <functional>
#include <string>
#include <vector>

#include "tests/domain/DomainTest.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/DebugOutputCapture.h"

namespace {

struct Operation {
  const char* name;
  std::function<HRESULT(IKelvane*, TavInParams*)> call;
  const wchar_t* identityTrace;  // null: the trace stays as it was
  const wchar_t* sendLineTrace;  // what an out-of-memory for the texts records; null: nothing
};

long g_count = 0;
BSTR g_file = nullptr;  // SaveAs's file name, owned by the test

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      {"GetNoOfTypes", [](IKelvane* k, TavInParams* rip) { return k->GetNoOfTypes(rip, &g_count); },
       L":KelvaneImpl[311]; ", L":KelvaneImpl[333]; "},
      {"SaveAs", [](IKelvane* k, TavInParams* rip) { return k->SaveAs(rip, g_file); },
       nullptr, nullptr},
      {"Reset", [](IKelvane* k, TavInParams* rip) { return k->Reset(rip); },
       L":KelvaneImpl[413]; ", L":KelvaneImpl[429]; "},
  };
  return operations;
}

class RequestFrameTest : public DomainTest {
 protected:
  void SetUp() override {
    DomainTest::SetUp();
    g_file = file_.Get();
  }
  void TearDown() override {
    g_file = nullptr;
    DomainTest::TearDown();
  }
  ScopedBstr file_ = MakeBstr(L"file.cfg");
};

TEST_F(RequestFrameTest, AForeignOrNullCallbackIdentifierIsRefusedUnsent) {
  InitOk();
  GUID other = IID_IUnknown;
  for (const Operation& op : Operations()) {
    for (GUID* riid : {&other, static_cast<GUID*>(nullptr)}) {
      SCOPED_TRACE(std::string(op.name) + (riid ? " foreign riid" : " null riid"));
      SetTrace(L"earlier");
      DebugOutputCapture debugger;
      FakeCallback callback;
      TavInParams rip = callback.Request(Sync);
      rip.riid = riid;
      EXPECT_EQ(E_INVALIDARG, op.call(kelvane_.Get(), &rip));
      EXPECT_EQ(op.identityTrace ? op.identityTrace : L"earlier", Trace());
      EXPECT_EQ(0, callback.Calls());
      EXPECT_TRUE(debugger.Pieces().empty());
    }
  }
  EXPECT_TRUE(fake_.Sent().empty());
}

TEST_F(RequestFrameTest, WithoutACallbackTheIdentifierIsNotLookedAt) {
  InitOk();
  fake_.AnswerText(S_OK, L"5");
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    TavInParams rip{nullptr, nullptr, Sync, 0, 0, 0, 0};
    EXPECT_EQ(S_OK, op.call(kelvane_.Get(), &rip));
  }
  EXPECT_EQ(3u, fake_.Sent().size());
}

TEST_F(RequestFrameTest, SendsTheCallersRecordAndTheStoredUrlWithTextsOfItsOwn) {
  InitOk();
  fake_.AnswerText(S_OK, L"5");  // a string answer, freed with the record
  FakeCallback callback;
  TavInParams rip = callback.Request(Sync);
  const long before = seam::LiveBstrs();
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    EXPECT_EQ(S_OK, op.call(kelvane_.Get(), &rip));
    EXPECT_EQ(S_OK, op.call(kelvane_.Get(), nullptr));
    // The three texts existed during the send only.
    EXPECT_EQ(before, seam::LiveBstrs());
  }
  ASSERT_EQ(6u, fake_.Sent().size());
  for (size_t i = 0; i < fake_.Sent().size(); ++i) {
    const SentCommand& sent = fake_.Sent()[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(i % 2 ? nullptr : &rip, sent.rip);
    EXPECT_TRUE(sent.textsAreBstrs);
    EXPECT_TRUE(sent.outZeroed);
    EXPECT_EQ(before + 3, sent.liveBstrsInCall);
    // The stored URL itself, not a copy per request.
    EXPECT_EQ(fake_.SentAt(0).urlPointer, sent.urlPointer);
  }
  EXPECT_EQ(0, callback.Calls());
  EXPECT_EQ(L"<null>", Trace());
}

TEST_F(RequestFrameTest, OutOfMemoryForTheCommandTextsSendsNothing) {
  InitOk();
  for (const Operation& op : Operations()) {
    // The verb, the attribute and the argument, in this order.
    for (long k : {1L, 2L, 3L}) {
      SCOPED_TRACE(std::string(op.name) + " allocation " + std::to_string(k));
      SetTrace(L"earlier");
      DebugOutputCapture debugger;
      FakeCallback callback;
      TavInParams rip = callback.Request(Sync, 8);
      HRESULT hr;
      {
        seam::ScopedFailure failure(k);
        hr = op.call(kelvane_.Get(), &rip);
        EXPECT_TRUE(seam::Disarm());
      }
      EXPECT_EQ(E_OUTOFMEMORY, hr);
      const std::wstring trace = op.sendLineTrace ? op.sendLineTrace : L"earlier";
      EXPECT_EQ(trace, Trace());
      ASSERT_EQ(1, callback.Calls());
      EXPECT_EQ(E_OUTOFMEMORY, callback.Results()[0].status);
      EXPECT_EQ(trace, callback.Results()[0].text);
      EXPECT_TRUE(debugger.Pieces().empty());
    }
  }
  EXPECT_TRUE(fake_.Sent().empty());
}

TEST_F(RequestFrameTest, UninitialisedRequestsTellTheCallbackOnce) {
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    SetTrace(L"earlier");
    DebugOutputCapture debugger;  // SaveAs writes there instead
    FakeCallback callback;
    callback.onResultReturns = E_FAIL;  // changes nothing
    TavInParams rip = callback.Request(Async, 31);
    EXPECT_EQ(E_ABORT, op.call(kelvane_.Get(), &rip));
    ASSERT_NO_FATAL_FAILURE(ExpectToldOnce(callback, E_ABORT, Trace(), 31));
    EXPECT_EQ(0, callback.Queries());  // used as the callback itself
    EXPECT_EQ(1, callback.Refs());
  }
  EXPECT_TRUE(fake_.Sent().empty());
}

}  // namespace
