// The COM class layer on a tiny class of its own: identity, counting,
// aggregation and destruction order.
#include <gtest/gtest.h>

#include "com/ComCoClass.h"
#include "com/ComModule.h"
#include "com/ComObjectRoot.h"
#include "kelvane.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/CountingOuter.h"
#include "tests/support/Sweep.h"
#include "tests/support/SweepCreation.h"

namespace {

// A small class with two interfaces of the family, enough to drive the layer.
struct Probe {
  int destroyed = 0;
  LONG refAtDestruction = 0;
  LONG lockAtFieldRelease = 0;
};
Probe g_probe;

class CTiny : public CComObjectRootEx<CComMultiThreadModel>,
              public CComCoClass<CTiny, &CLSID_Kelvane>,
              public ITavErrorSource,
              public ITavCallback {
 public:
  BEGIN_COM_MAP(CTiny)
  COM_INTERFACE_ENTRY(ITavErrorSource)
  COM_INTERFACE_ENTRY(ITavCallback)
  END_COM_MAP()

  ~CTiny() {
    ++g_probe.destroyed;
    g_probe.refAtDestruction = m_dwRef;
    g_probe.lockAtFieldRelease = g_module.GetLockCount();
  }
  STDMETHOD(GetErrorText)(BSTR* text) override {
    *text = nullptr;
    return S_OK;
  }
  STDMETHOD(OnResult)(TavOutParams*) override { return S_OK; }
};

class ComObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    g_probe = Probe{};
    lockBefore_ = g_module.GetLockCount();
  }
  void TearDown() override { EXPECT_EQ(lockBefore_, g_module.GetLockCount()); }
  LONG lockBefore_ = 0;
};

TEST_F(ComObjectTest, StandaloneIdentityAndCounting) {
  IUnknown* unk = nullptr;
  ASSERT_EQ(S_OK, CTiny::CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unk)));
  EXPECT_EQ(lockBefore_ + 1, g_module.GetLockCount());

  ITavErrorSource* source = nullptr;
  ITavCallback* callback = nullptr;
  ASSERT_EQ(S_OK, unk->QueryInterface(IID_ITavErrorSource, reinterpret_cast<void**>(&source)));
  ASSERT_EQ(S_OK, unk->QueryInterface(IID_ITavCallback, reinterpret_cast<void**>(&callback)));
  // IUnknown is the first map entry, whatever interface it is asked through.
  EXPECT_EQ(static_cast<void*>(source), static_cast<void*>(unk));
  IUnknown* viaCallback = nullptr;
  ASSERT_EQ(S_OK, callback->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaCallback)));
  EXPECT_EQ(unk, viaCallback);

  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, unk->QueryInterface(IID_IDispatch, &none));
  EXPECT_EQ(nullptr, none);
  EXPECT_EQ(E_POINTER, unk->QueryInterface(IID_IUnknown, nullptr));

  EXPECT_EQ(3u, viaCallback->Release());
  EXPECT_EQ(2u, callback->Release());
  EXPECT_EQ(1u, source->Release());
  EXPECT_EQ(2u, unk->AddRef());
  EXPECT_EQ(1u, unk->Release());
  EXPECT_EQ(0, g_probe.destroyed);
  EXPECT_EQ(0u, unk->Release());
  EXPECT_EQ(1, g_probe.destroyed);
  // The count is parked when the class's own destructor runs; the module
  // lock is given back only after it, so that nothing unloads the module
  // while the fields' release still runs its code.
  EXPECT_EQ(-1073741823, g_probe.refAtDestruction);
  EXPECT_EQ(lockBefore_ + 1, g_probe.lockAtFieldRelease);
  EXPECT_EQ(lockBefore_, g_module.GetLockCount());
}

TEST_F(ComObjectTest, StandaloneCreationFailuresLeaveNothing) {
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_POINTER, CTiny::CreateInstance(nullptr, IID_IUnknown, nullptr));
  EXPECT_EQ(E_NOINTERFACE, CTiny::CreateInstance(nullptr, IID_IKelvane, &p));
  EXPECT_EQ(nullptr, p);
  EXPECT_EQ(1, g_probe.destroyed);

  // The object, then its root's critical section; the sweep checks the
  // module lock after each run.
  EXPECT_EQ(2, seam::SweepCreation("standalone creation", [](void** made) {
    return CTiny::CreateInstance(nullptr, IID_IUnknown, made);
  }));
}

TEST_F(ComObjectTest, AggregatedInnerUnknownAndForwarding) {
  CountingOuter outer;
  IUnknown* inner = nullptr;
  ASSERT_EQ(S_OK, CTiny::CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)));
  EXPECT_EQ(lockBefore_ + 1, g_module.GetLockCount());
  EXPECT_NE(static_cast<IUnknown*>(&outer), inner);

  // The inner unknown answers IUnknown with itself and counts on its own.
  IUnknown* again = nullptr;
  ASSERT_EQ(S_OK, inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again)));
  EXPECT_EQ(inner, again);
  EXPECT_EQ(1u, again->Release());
  EXPECT_EQ(1u, outer.refs);

  // Other interfaces come from the contained object; their reference is the
  // outer object's.
  ITavErrorSource* source = nullptr;
  ASSERT_EQ(S_OK, inner->QueryInterface(IID_ITavErrorSource, reinterpret_cast<void**>(&source)));
  EXPECT_EQ(2u, outer.refs);
  // The contained object forwards QueryInterface: the outer object decides.
  void* callback = nullptr;
  EXPECT_EQ(E_NOINTERFACE, source->QueryInterface(IID_ITavCallback, &callback));
  EXPECT_EQ(1, outer.queries);
  source->Release();
  EXPECT_EQ(1u, outer.refs);

  // The module lock goes back after the class's own fields are released.
  g_probe.lockAtFieldRelease = -1;
  EXPECT_EQ(0u, inner->Release());
  EXPECT_EQ(1, g_probe.destroyed);
  EXPECT_EQ(lockBefore_ + 1, g_probe.lockAtFieldRelease);
  EXPECT_EQ(lockBefore_, g_module.GetLockCount());
  EXPECT_EQ(1u, outer.refs);
}

TEST_F(ComObjectTest, AggregatedCreationFailures) {
  CountingOuter outer;
  void* p = reinterpret_cast<void*>(1);
  // Only the inner unknown may be asked for, also for an interface the class has.
  for (const IID* iid : {&IID_IKelvane, &IID_ITavErrorSource}) {
    p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CLASS_E_NOAGGREGATION, CTiny::CreateInstance(&outer, *iid, &p));
    EXPECT_EQ(nullptr, p);
  }
  EXPECT_EQ(0, g_probe.destroyed);  // nothing was made
  EXPECT_EQ(2, seam::SweepCreation("aggregated creation", [&outer](void** made) {
    return CTiny::CreateInstance(&outer, IID_IUnknown, made);
  }));
  EXPECT_EQ(1u, outer.refs);
}

// A class whose construction answers a success code other than S_OK.
int g_quirkyDestroyed = 0;
class CQuirky : public CComObjectRootEx<CComMultiThreadModel>,
                public CComCoClass<CQuirky, &CLSID_Kelvane>,
                public ITavErrorSource {
 public:
  BEGIN_COM_MAP(CQuirky)
  COM_INTERFACE_ENTRY(ITavErrorSource)
  END_COM_MAP()

  HRESULT FinalConstruct() { return S_FALSE; }
  ~CQuirky() { ++g_quirkyDestroyed; }
  STDMETHOD(GetErrorText)(BSTR* text) override {
    *text = nullptr;
    return S_OK;
  }
};

TEST_F(ComObjectTest, OnlySOkFromTheConstructionMakesAnObject) {
  // Every way of making an object: a caller that trusts a success code must
  // never be left with a null pointer, nor anything half made.
  CountingOuter outer;
  const struct {
    const char* what;
    HRESULT (*create)(IUnknown* outer, void** out);
  } ways[] = {
      {"CComObject::CreateInstance",
       [](IUnknown*, void** out) {
         return CComObject<CQuirky>::CreateInstance(reinterpret_cast<CComObject<CQuirky>**>(out));
       }},
      {"CComAggObject::CreateInstance",
       [](IUnknown* o, void** out) {
         return CComAggObject<CQuirky>::CreateInstance(
             o, reinterpret_cast<CComAggObject<CQuirky>**>(out));
       }},
      {"the creation function, standalone",
       [](IUnknown*, void** out) { return CQuirky::CreateInstance(nullptr, IID_ITavErrorSource, out); }},
      {"the creation function, aggregated",
       [](IUnknown* o, void** out) { return CQuirky::CreateInstance(o, IID_IUnknown, out); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    g_quirkyDestroyed = 0;
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_UNEXPECTED, way.create(&outer, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(1, g_quirkyDestroyed);
  }
  EXPECT_EQ(1u, outer.refs);
}

}  // namespace
