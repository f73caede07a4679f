// DllGetClassObject and the class object it gives: one cached object, the
// checks of CreateInstance, and creation failures for want of memory.
#include "tests/server/ServerTest.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/Sweep.h"
#include "tests/support/SweepCreation.h"

namespace {

class ClassObjectTest : public ServerTest {};

TEST_F(ClassObjectTest, TheSameClassObjectEveryTime) {
  ComPtr<IClassFactory> first = Factory(), second = Factory();
  EXPECT_EQ(first.Get(), second.Get());
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(S_OK, server_.GetClassObject(CLSID_Kelvane, IID_IUnknown, unknown.ReceiveVoid()));
  EXPECT_EQ(static_cast<void*>(first.Get()), static_cast<void*>(unknown.Get()));

  // It answers IUnknown and IClassFactory only.
  void* p = reinterpret_cast<void*>(1);
  for (const IID* iid : {&IID_IDispatch, &IID_IKelvane, &IID_ITavHelperBase}) {
    EXPECT_EQ(E_NOINTERFACE, server_.GetClassObject(CLSID_Kelvane, *iid, &p));
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ(E_NOINTERFACE, first->QueryInterface(*iid, &p));
  }
}

TEST_F(ClassObjectTest, OnlyItsOwnClassIsAvailable) {
  EXPECT_EQ(E_POINTER, server_.GetClassObject(CLSID_Kelvane, IID_IClassFactory, nullptr));
  void* p = reinterpret_cast<void*>(1);
  for (const CLSID* clsid : {&CLSID_TavControllerObject, &CLSID_TavUrlBinder, &IID_IKelvane,
                             &GUID_NULL}) {
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, server_.GetClassObject(*clsid, IID_IClassFactory, &p));
    EXPECT_EQ(nullptr, p);
  }
}

TEST_F(ClassObjectTest, CreateInstanceChecksItsArguments) {
  ComPtr<IClassFactory> factory = Factory();
  CountingOuter outer;
  EXPECT_EQ(E_POINTER, factory->CreateInstance(nullptr, IID_IKelvane, nullptr));
  EXPECT_EQ(E_POINTER, factory->CreateInstance(&outer, IID_IUnknown, nullptr));
  void* p = reinterpret_cast<void*>(1);
  for (const IID* iid : {&IID_IKelvane, &IID_ITavHelperBase, &IID_IDispatch}) {
    EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, *iid, &p));
    EXPECT_EQ(nullptr, p);
  }
  EXPECT_EQ(0, outer.queries);
  EXPECT_EQ(1u, outer.refs);
}

TEST_F(ClassObjectTest, RunningOutOfMemoryIsAResultAndAskedForAgain) {
  // The class object's only seam allocation is its root's critical section.
  void* p = reinterpret_cast<void*>(1);
  seam::FailAt(1);
  EXPECT_EQ(E_OUTOFMEMORY, server_.GetClassObject(CLSID_Kelvane, IID_IClassFactory, &p));
  EXPECT_TRUE(seam::Disarm());
  EXPECT_EQ(nullptr, p);
  EXPECT_EQ(S_OK, server_.CanUnloadNow());

  // An object's are its helper base's lock, then its root's critical section;
  // standalone or aggregated, nothing remains.
  ComPtr<IClassFactory> factory = Factory();
  CountingOuter outer;
  for (IUnknown* outerUnknown : {static_cast<IUnknown*>(nullptr), static_cast<IUnknown*>(&outer)}) {
    const char* scenario = outerUnknown ? "aggregated creation" : "standalone creation";
    EXPECT_EQ(2, seam::SweepCreation(scenario, [&](void** made) {
      return factory->CreateInstance(outerUnknown, IID_IUnknown, made);
    }));
  }
  EXPECT_EQ(1u, outer.refs);
  factory.Reset();
  EXPECT_EQ(S_OK, server_.CanUnloadNow());
}

}  // namespace
