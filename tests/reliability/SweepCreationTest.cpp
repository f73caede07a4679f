// Creation under allocation failure: standalone, as the inner object of an
// aggregate, and through the module's class object from DllGetClassObject.
// Every injected failure is E_OUTOFMEMORY with nothing left behind.
#include <gtest/gtest.h>

#include "com/ComPtr.h"
#include "domain/Kelvane.h"
#include "kelvane.h"
#include "tests/reliability/ModuleStarted.h"
#include "tests/reliability/ObjectCensus.h"
#include "tests/reliability/Reliability.h"
#include "tests/support/Sweep.h"
#include "tests/support/CountingOuter.h"

namespace rel {
namespace {

// The object works: its trace can be set and read back.
void ExpectUsable(IUnknown* object) {
  SetTrace(object, L"usable");
  EXPECT_EQ(Trace(L"usable"), ReadTrace(object));
}

TEST(CreationSweep, Standalone) {
  const long before = census::Live(census::Kind::kKelvane);
  seam::Sweep("standalone creation", [before](seam::Injection& fault) {
    ComPtr<IKelvane> kelvane;
    // Armed only around the call under test, so the checks and the fresh object below can't be hit
    // by the injected failure.
    fault.Arm();
    const HRESULT hr = CKelvane::CreateInstance(nullptr, IID_IKelvane, kelvane.ReceiveVoid());
    fault.Disarm();
    if (fault.Injected()) {
      EXPECT_EQ(E_OUTOFMEMORY, hr);
      EXPECT_FALSE(kelvane);
    } else {
      ASSERT_EQ(S_OK, hr);
      EXPECT_EQ(before + 1, census::Live(census::Kind::kKelvane));
      EXPECT_EQ(Trace(), ReadTrace(kelvane.Get()));
      EXPECT_TRUE(TraceLockFree(kelvane.Get()));
    }
    // Also reached after an injected failure: a fresh object shows that creation still works. The
    // temporary lives to the end of the statement, so the raw pointer stays valid.
    ExpectUsable(NewKelvane().Get());
  });
}

TEST(CreationSweep, Aggregated) {
  const long before = census::Live(census::Kind::kAggregate);
  seam::Sweep("aggregated creation", [before](seam::Injection& fault) {
    CountingOuter outer;
    ComPtr<IUnknown> inner;
    fault.Arm();
    // COM lets an aggregating caller ask only for IID_IUnknown. This pointer is the inner object's
    // own and isn't counted on the outer.
    const HRESULT hr = CKelvane::CreateInstance(&outer, IID_IUnknown, inner.ReceiveVoid());
    fault.Disarm();
    if (fault.Injected()) {
      EXPECT_EQ(E_OUTOFMEMORY, hr);
      EXPECT_FALSE(inner);
    } else {
      ASSERT_EQ(S_OK, hr);
      EXPECT_EQ(before + 1, census::Live(census::Kind::kAggregate));
      outer.SetInner(inner.Get());
      ComPtr<IKelvane> kelvane;
      ASSERT_EQ(S_OK, inner->QueryInterface(IID_IKelvane, kelvane.ReceiveVoid()));
      EXPECT_EQ(2u, outer.refs);  // the interface's reference is the outer's
      EXPECT_TRUE(TraceLockFree(kelvane.Get()));
      ExpectUsable(kelvane.Get());
      // The interface goes first: its Release is passed on to the outer by the inner object, which
      // must still exist then. That takes outer.refs from 2 back to 1.
      kelvane.Reset();
      inner.Reset();
    }
    EXPECT_EQ(1u, outer.refs);
  });
}

TEST(CreationSweep, ThroughDllGetClassObject) {
  seam::Sweep("DllGetClassObject and CreateInstance", [](seam::Injection& fault) {
    // Declared first and so destroyed last, after the pointers below have let go of their objects.
    ModuleStarted module;
    CountingOuter outer;
    ComPtr<IClassFactory> factory;
    ComPtr<IKelvane> standalone;
    ComPtr<IUnknown> inner;
    fault.Arm();
    const HRESULT got = DllGetClassObject(CLSID_Kelvane, IID_IClassFactory, factory.ReceiveVoid());
    // S_OK stands for steps not reached, so a failed DllGetClassObject gives 1 + 0 + 0 failures.
    // If only the standalone creation fails, the aggregated one is still tried, and the sum is 0 +
    // 1 + 0.
    HRESULT made = S_OK, aggregated = S_OK;
    if (got == S_OK) {
      made = factory->CreateInstance(nullptr, IID_IKelvane, standalone.ReceiveVoid());
      aggregated = factory->CreateInstance(&outer, IID_IUnknown, inner.ReceiveVoid());
    }
    fault.Disarm();

    // Exactly one step failed, for want of memory, or none did.
    const int failures = (got != S_OK) + (made != S_OK) + (aggregated != S_OK);
    EXPECT_EQ(fault.Injected() ? 1 : 0, failures);
    for (HRESULT hr : {got, made, aggregated}) EXPECT_TRUE(hr == S_OK || hr == E_OUTOFMEMORY);
    EXPECT_EQ(got == S_OK, static_cast<bool>(factory));
    EXPECT_EQ(got == S_OK && made == S_OK, static_cast<bool>(standalone));
    EXPECT_EQ(got == S_OK && aggregated == S_OK, static_cast<bool>(inner));

    // A failed class object is asked for again, and then everything works.
    ComPtr<IClassFactory> again;
    ASSERT_EQ(S_OK, DllGetClassObject(CLSID_Kelvane, IID_IClassFactory, again.ReceiveVoid()));
    // If the first call succeeded, both must hand out the same class object; if it failed, the
    // second call creates it. One is live either way.
    if (factory) {
      EXPECT_EQ(factory.Get(), again.Get());
    }
    EXPECT_EQ(1, census::Live(census::Kind::kClassObject));
    ComPtr<IKelvane> object;
    ASSERT_EQ(S_OK, again->CreateInstance(nullptr, IID_IKelvane, object.ReceiveVoid()));
    ExpectUsable(object.Get());
    EXPECT_EQ(S_OK, again->LockServer(TRUE));
    EXPECT_EQ(S_FALSE, DllCanUnloadNow());
    EXPECT_EQ(S_OK, again->LockServer(FALSE));

    // DllCanUnloadNow must give S_OK below, so the pointers are let go here rather than at the end
    // of the scope.
    object.Reset();
    again.Reset();
    standalone.Reset();
    inner.Reset();
    factory.Reset();
    EXPECT_EQ(1u, outer.refs);
    EXPECT_EQ(S_OK, DllCanUnloadNow());
  });
}

}  // namespace
}  // namespace rel
