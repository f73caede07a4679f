// Init's connection: what it creates and calls, every failure row with its
// releases in order, re-initialisation, and running out of memory.
#include <functional>
#include <string>
#include <vector>

#include "tests/domain/DomainTest.h"
#include "tests/support/AllocSeam.h"

namespace {

typedef std::vector<std::wstring> Events;

const std::wstring kBound = L"Binder.BindUrl(0, /ctrl/CONFIG/dom, ITavDomainObject)";

class InitTest : public DomainTest {
 protected:
  // A request that an uninitialised object refuses and an initialised one sends.
  HRESULT Probe() {
    long count = -1;
    fake_.AnswerText(S_OK, L"1");
    return kelvane_->GetNoOfTypes(nullptr, &count);
  }
};

TEST_F(InitTest, BuildsTheConnectionOnce) {
  ASSERT_EQ(S_OK, Init(L"/ctrl/CONFIG/dom"));
  EXPECT_EQ((Events{L"OB created", L"OB.InitController(ctrl)", L"OB.CreateServiceObject",
                    L"BSO.QueryInterface(ITavCommandService)", L"Binder created", kBound,
                    L"Binder freed"}),
            fake_.Events());
  // Held: the OB, the BSO (as its command service) and the domain object.
  EXPECT_EQ(1, fake_.Live(FakeKind::kController));
  EXPECT_EQ(1, fake_.Live(FakeKind::kService));
  EXPECT_EQ(1, fake_.Live(FakeKind::kDomainObject));
  EXPECT_EQ(0, fake_.Live(FakeKind::kBinder));
  EXPECT_EQ(L"<null>", Trace());

  fake_.ClearEvents();
  kelvane_.Reset();  // the destructor gives everything back
  EXPECT_EQ(0, fake_.LiveObjects());
}

struct FailureRow {
  const char* what;
  std::function<void(FakeController&)> arrange;
  HRESULT expected;
  const wchar_t* trace;
  Events events;
};

// A fake controller of its own per row.
TEST(InitFailureTest, EveryRowReleasesWhatItAcquired) {
  const HRESULT kRefused = E_ACCESSDENIED;
  const Events upToBso = {L"OB created", L"OB.InitController(ctrl)", L"OB.CreateServiceObject",
                          L"BSO.QueryInterface(ITavCommandService)"};
  auto then = [](Events head, Events tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const FailureRow rows[] = {
      {"the OB cannot be created", [&](FakeController& f) { f.createController = kRefused; },
       kRefused, L"Failed creating OB:KelvaneImpl[70]; ", {L"OB not created"}},
      {"InitController fails", [&](FakeController& f) { f.initController = kRefused; }, kRefused,
       L"Failed initializing OB:KelvaneImpl[76]; ",
       {L"OB created", L"OB.InitController(ctrl)", L"OB freed"}},
      {"CreateServiceObject fails", [&](FakeController& f) { f.createServiceObject = kRefused; },
       kRefused, L"Failed creating BSO:KelvaneImpl[87]; ",
       {L"OB created", L"OB.InitController(ctrl)", L"OB.CreateServiceObject", L"OB freed"}},
      {"CreateServiceObject fails, writing a pointer it gives out nothing for",
       [&](FakeController& f) {
         f.createServiceObject = kRefused;
         f.serviceWritesUngivenOnFailure = true;
       },
       kRefused, L"Failed creating BSO:KelvaneImpl[87]; ",
       {L"OB created", L"OB.InitController(ctrl)", L"OB.CreateServiceObject", L"OB freed"}},
      {"the BSO's refused query for the command service writes a pointer",
       [](FakeController& f) {
         f.serviceAnswersCommand = false;
         f.failedQueriesWriteUngiven = true;
       },
       E_UNEXPECTED, L"Failed QI on BSO:KelvaneImpl[94]; ",
       then(upToBso, {L"BSO freed", L"OB freed"})},
      {"the BSO has no command service",
       [](FakeController& f) { f.serviceAnswersCommand = false; }, E_UNEXPECTED,
       L"Failed QI on BSO:KelvaneImpl[94]; ", then(upToBso, {L"BSO freed", L"OB freed"})},
      {"CreateServiceObject gives no BSO",
       [](FakeController& f) { f.serviceObjectIsNull = true; }, E_UNEXPECTED,
       L"Failed QI on BSO:KelvaneImpl[94]; ",
       {L"OB created", L"OB.InitController(ctrl)", L"OB.CreateServiceObject", L"OB freed"}},
      {"the binder cannot be created", [&](FakeController& f) { f.createBinder = kRefused; },
       kRefused, L"Couldn't create controller connection:KelvaneImpl[104]; ",
       then(upToBso, {L"Binder not created", L"OB freed", L"BSO freed"})},
      {"BindUrl fails", [&](FakeController& f) { f.bindUrl = kRefused; }, kRefused,
       L"Couldn't create controller connection:KelvaneImpl[104]; ",
       then(upToBso, {L"Binder created", kBound, L"Binder freed", L"OB freed", L"BSO freed"})},
      {"BindUrl fails, writing a pointer it gives no reference for",
       [&](FakeController& f) {
         f.bindUrl = kRefused;
         f.bindWritesUncountedOnFailure = true;
       },
       kRefused, L"Couldn't create controller connection:KelvaneImpl[104]; ",
       then(upToBso, {L"Binder created", kBound, L"Binder freed", L"OB freed", L"BSO freed"})},
      {"BindUrl succeeds but gives no domain object: no connection",
       [](FakeController& f) { f.bindGivesObject = false; }, E_UNEXPECTED,
       L"Couldn't create controller connection:KelvaneImpl[104]; ",
       then(upToBso, {L"Binder created", kBound, L"Binder freed", L"OB freed", L"BSO freed"})},
      {"BindUrl succeeds with a failing status",
       [](FakeController& f) { f.bindStatus = E_FAIL; }, E_FAIL,
       L"Couldn't create controller connection:KelvaneImpl[104]; ",
       then(upToBso, {L"Binder created", kBound, L"Binder freed", L"OB freed", L"BSO freed",
                      L"Domain freed"})},
  };
  for (const FailureRow& row : rows) {
    SCOPED_TRACE(row.what);
    FakeController fake;
    ASSERT_TRUE(fake.Registered());
    row.arrange(fake);
    ComPtr<IKelvane> kelvane = NewKelvane();
    EXPECT_EQ(row.expected, kelvane->Init(MakeBstr(L"/ctrl/CONFIG/dom").Get()));
    EXPECT_EQ(row.trace, TraceText(kelvane.Get()));
    EXPECT_EQ(row.events, fake.Events());
    EXPECT_EQ(0, fake.LiveObjects());
    EXPECT_EQ(0, fake.OverReleases());
    // Still uninitialised: requests are refused before anything is sent.
    long count = 5;
    EXPECT_EQ(E_ABORT, kelvane->GetNoOfTypes(nullptr, &count));
    EXPECT_TRUE(fake.Sent().empty());
  }
}

TEST_F(InitTest, AFailedInitLeavesTheObjectFreeToNameAnotherController) {
  fake_.createController = E_ACCESSDENIED;
  EXPECT_EQ(E_ACCESSDENIED, Init(L"/ctrl/CONFIG/dom"));
  fake_.createController = S_OK;
  fake_.ClearEvents();
  EXPECT_EQ(S_OK, Init(L"/other/CONFIG/dom"));
  ASSERT_GE(fake_.Events().size(), 2u);
  EXPECT_EQ(L"OB.InitController(other)", fake_.Events()[1]);
  // A success leaves the earlier failure's trace.
  EXPECT_EQ(L"Failed creating OB:KelvaneImpl[70]; ", Trace());
}

TEST_F(InitTest, AfterABindingThatGaveNoObjectTheNextBindingConnects) {
  fake_.bindGivesObject = false;
  EXPECT_EQ(E_UNEXPECTED, Init(L"/ctrl/CONFIG/dom"));
  fake_.bindGivesObject = true;
  EXPECT_EQ(S_OK, Init(L"/ctrl/CONFIG/dom"));
  long count = 5;
  fake_.AnswerText(S_OK, L"2");
  EXPECT_EQ(S_OK, kelvane_->GetNoOfTypes(nullptr, &count));
  EXPECT_EQ(2, count);
}

TEST_F(InitTest, ReinitWithTheSameControllerChangesOnlyTheUrl) {
  InitOk();
  EXPECT_EQ(S_OK, Init(L"/ctrl/CONFIG/other"));
  EXPECT_TRUE(fake_.Events().empty());  // nothing created or called
  EXPECT_EQ(S_OK, Probe());
  EXPECT_EQ(L"/ctrl/CONFIG/other", LastSentUrl());
  EXPECT_EQ(1, fake_.Created(FakeKind::kDomainObject));  // still the first binding
  EXPECT_EQ(1, fake_.Created(FakeKind::kController));
}

TEST_F(InitTest, ARequestKeepsItsConnectionWhileAReinitSwapsIt) {
  // The controller re-initialises the object while it still works on a
  // command: the URL it was given stays whole until the request returns.
  InitOk();
  fake_.AnswerText(S_OK, L"7");
  std::wstring duringTheCall;
  fake_.whileSending = [&](BSTR url) {
    EXPECT_EQ(S_OK, Init(L"/ctrl/CONFIG/two"));
    // Strings as long as the first URL: one would take its memory, were it
    // freed already.
    ScopedBstr others[4];
    for (ScopedBstr& other : others) other = MakeBstr(L"#freed#and#used#");
    duringTheCall.assign(url, SysStringLen(url));
    fake_.whileSending = nullptr;  // last: this ends the closure itself
  };
  const long live = seam::LiveBstrs();
  long count = 0;
  EXPECT_EQ(S_OK, kelvane_->GetNoOfTypes(nullptr, &count));
  EXPECT_EQ(L"/ctrl/CONFIG/dom", duringTheCall);
  EXPECT_EQ(live, seam::LiveBstrs());  // the old URL went with the request, the new one stays
  EXPECT_EQ(S_OK, Probe());
  EXPECT_EQ(L"/ctrl/CONFIG/two", LastSentUrl());
}

// A controller is lent the stored URL itself for each command. Handed back
// to Init from inside the command, it is a re-Init like any other: a record
// with copies of its own, so running out of memory for them is reported, and
// later commands carry the new record's string.
TEST_F(InitTest, AReinitWithTheLentUrlMakesItsOwnRecord) {
  InitOk();
  fake_.AnswerText(S_OK, L"7");
  BSTR lent = nullptr;
  HRESULT withoutMemory = S_OK;
  HRESULT reinit = E_UNEXPECTED;
  fake_.whileSending = [&](BSTR url) {
    lent = url;
    {
      seam::ScopedFailure failure(1);
      withoutMemory = kelvane_->Init(url);
      EXPECT_TRUE(seam::Disarm());
    }
    reinit = kelvane_->Init(url);
    fake_.whileSending = nullptr;  // last: this ends the closure itself
  };
  long count = 0;
  EXPECT_EQ(S_OK, kelvane_->GetNoOfTypes(nullptr, &count));
  EXPECT_EQ(7, count);
  ASSERT_FALSE(fake_.Sent().empty());
  EXPECT_EQ(lent, fake_.Sent().back().urlPointer);
  EXPECT_EQ(E_OUTOFMEMORY, withoutMemory);
  EXPECT_EQ(S_OK, reinit);
  EXPECT_EQ(1, fake_.Created(FakeKind::kDomainObject));  // the same components
  EXPECT_EQ(1, fake_.Created(FakeKind::kController));
  EXPECT_EQ(S_OK, Probe());
  ASSERT_FALSE(fake_.Sent().empty());
  EXPECT_EQ(L"/ctrl/CONFIG/dom", fake_.Sent().back().url);
  EXPECT_NE(lent, fake_.Sent().back().urlPointer);
}

TEST_F(InitTest, ReinitRefusals) {
  InitOk();
  const struct {
    const wchar_t* url;
    const wchar_t* trace;
  } refusals[] = {
      {L"/other/CONFIG/dom", L"Can't reinit to new controller:KelvaneImpl[57]; "},
      {L"/CTRL/CONFIG/dom", L"Can't reinit to new controller:KelvaneImpl[57]; "},
      {L"/ctrl/CONFIG/dom/", L"Invalid URL:KelvaneImpl[51]; "},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(r.url)));
    EXPECT_EQ(E_INVALIDARG, Init(r.url));
    EXPECT_EQ(r.trace, Trace());
    EXPECT_EQ(S_OK, Probe());
    EXPECT_EQ(L"/ctrl/CONFIG/dom", LastSentUrl());
  }
  EXPECT_EQ(E_INVALIDARG, kelvane_->Init(nullptr));
  EXPECT_EQ(L"Invalid URL:KelvaneImpl[51]; ", Trace());
}

TEST_F(InitTest, OutOfMemoryForTheCopiesChangesNothing) {
  // The connection record and its copies of the URL and the controller name
  // are made first, before any component.
  SetTrace(L"earlier");
  for (long k : {1L, 2L, 3L}) {
    SCOPED_TRACE(k);
    {
      ScopedBstr url = MakeBstr(L"/ctrl/CONFIG/dom");
      seam::ScopedFailure failure(k);
      EXPECT_EQ(E_OUTOFMEMORY, kelvane_->Init(url.Get()));
      EXPECT_TRUE(seam::Disarm());
    }
    EXPECT_TRUE(fake_.Events().empty());  // nothing was created
    EXPECT_EQ(L"earlier", Trace());       // and nothing recorded
    EXPECT_EQ(E_ABORT, Probe());          // still uninitialised
    SetTrace(L"earlier");
  }
  InitOk();
  // A re-Init makes a new record with its own copies too.
  for (long k : {1L, 2L, 3L}) {
    SCOPED_TRACE(k);
    {
      ScopedBstr url = MakeBstr(L"/ctrl/CONFIG/other");
      seam::ScopedFailure failure(k);
      EXPECT_EQ(E_OUTOFMEMORY, kelvane_->Init(url.Get()));
      EXPECT_TRUE(seam::Disarm());
    }
    EXPECT_EQ(S_OK, Probe());  // still initialised, with the old URL
    EXPECT_EQ(L"/ctrl/CONFIG/dom", LastSentUrl());
  }
}

// The same road in the multithreaded apartment.
class InitMtaTest : public DomainTest {
 protected:
  InitMtaTest() : DomainTest(COINIT_MULTITHREADED) {}
};

TEST_F(InitMtaTest, ConnectsAndSends) {
  InitOk();
  long count = 0;
  fake_.AnswerText(S_OK, L"4");
  EXPECT_EQ(S_OK, kelvane_->GetNoOfTypes(nullptr, &count));
  EXPECT_EQ(4, count);
}

}  // namespace
