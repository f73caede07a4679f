// Init under allocation failure: the full connection, a second Init of the
// same controller, and a connection that fails and records why.
#include <gtest/gtest.h>

#include "tests/reliability/ConnectedFixture.h"
#include "tests/support/Sweep.h"
#include "tests/reliability/TraceGrammar.h"

namespace rel {
namespace {

class InitSweep : public ConnectedFixture {
 protected:
  // The URL that the next command carries: the stored one.
  std::wstring StoredUrl(IKelvane* kelvane) {
    // Reset is used since it sends a command and so shows the URL in use. It needs an initialised
    // component and adds an entry to Sent().
    EXPECT_EQ(S_OK, kelvane->Reset(nullptr));
    // The placeholder makes the comparison fail where back() on an empty list would be undefined.
    return fake_.Sent().empty() ? L"<none>" : fake_.Sent().back().url;
  }
};

TEST_F(InitSweep, FullConnection) {
  ScopedBstr url = MakeBstr(kUrl);
  const int fixtures = fake_.LiveObjects();  // the fixture's own connection
  seam::Sweep("Init", [&](seam::Injection& fault) {
    // Made new in each run and before Arm, so that only the allocations of Init are swept and the
    // swept Init is the component's first.
    ComPtr<IKelvane> kelvane = NewKelvane();
    fault.Arm();
    const HRESULT hr = kelvane->Init(url.Get());
    fault.Disarm();
    EXPECT_TRUE(OneOf(hr, {S_OK, E_OUTOFMEMORY})) << std::hex << hr;
    if (hr != S_OK) {
      EXPECT_EQ(fixtures, fake_.LiveObjects()) << "a failed Init releases what it acquired";
      EXPECT_EQ(E_ABORT, kelvane->Reset(nullptr)) << "still uninitialised";
      ASSERT_EQ(S_OK, kelvane->Init(url.Get())) << "and it may try again";
    }
    // The message at 418 can come from the Reset tried on the uninitialised component above;
    // without a failed Init the trace is still the default one.
    EXPECT_TRUE(TraceGrammar()
                    .Message(L"Reset. Helper used before initialized.", 418)
                    .Earlier(Trace())
                    .Accepts(ReadTrace(kelvane.Get())));
    EXPECT_EQ(kUrl, StoredUrl(kelvane.Get()));
    ExpectUsable(kelvane.Get());
    kelvane.Reset();
    EXPECT_EQ(fixtures, fake_.LiveObjects()) << "only the fixture's own connection is left";
    EXPECT_EQ(0, fake_.OverReleases());
  });
}

TEST_F(InitSweep, SameControllerAgain) {
  ScopedBstr other = MakeBstr(L"/ctrl/CONFIG/other");
  ScopedBstr first = MakeBstr(kUrl);
  seam::Sweep("Init again, same controller", [&](seam::Injection& fault) {
    fault.Arm();
    const HRESULT hr = kelvane_->Init(other.Get());
    fault.Disarm();
    EXPECT_TRUE(OneOf(hr, {S_OK, E_OUTOFMEMORY})) << std::hex << hr;
    // Only the stored URL changes, and only when the copy could be made.
    EXPECT_EQ(hr == S_OK ? L"/ctrl/CONFIG/other" : kUrl, StoredUrl(kelvane_.Get()));
    EXPECT_EQ(Trace(), ReadTrace(kelvane_.Get()));
    ExpectUsable(kelvane_.Get());
    // The component is shared by the runs, so the first URL is put back. Otherwise a failed copy
    // in the next run would leave the other URL stored, and the check for kUrl would fail.
    ASSERT_EQ(S_OK, kelvane_->Init(first.Get()));
  });
}

TEST_F(InitSweep, FailingConnectionRecordsIt) {
  fake_.initController = E_ACCESSDENIED;
  ScopedBstr url = MakeBstr(L"/plc7/CONFIG/dom");
  const int fixtures = fake_.LiveObjects();
  const TraceGrammar grammar =
      TraceGrammar().Message(L"Failed initializing OB", 76).AllowCutShort();
  seam::Sweep("Init failing at InitController", [&](seam::Injection& fault) {
    ComPtr<IKelvane> kelvane = NewKelvane();
    fault.Arm();
    const HRESULT hr = kelvane->Init(url.Get());
    fault.Disarm();
    EXPECT_TRUE(OneOf(hr, {E_ACCESSDENIED, E_OUTOFMEMORY})) << std::hex << hr;
    const Trace trace = ReadTrace(kelvane.Get());
    // A missing trace is accepted only with E_OUTOFMEMORY, as memory can run out before anything
    // is recorded.
    EXPECT_TRUE(grammar.Accepts(trace) || (hr == E_OUTOFMEMORY && !trace));
    if (!fault.Injected()) {
      EXPECT_EQ(Trace(L"Failed initializing OB:KelvaneImpl[76]; "), trace);
    }
    EXPECT_TRUE(TraceLockFree(kelvane.Get()));
    // Checked while kelvane is still held, so the release must come from the failed Init and not
    // from the component's destruction.
    EXPECT_EQ(fixtures, fake_.LiveObjects()) << "the OB of the failed attempt is released";
    kelvane.Reset();
  });
}

}  // namespace
}  // namespace rel
