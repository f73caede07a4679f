// The class object: CComClassFactory's checks, LockServer, and the counting
// rule of CComObjectCached (the cache's reference does not hold the module).
#include <gtest/gtest.h>

#include "com/ComClassFactory.h"
#include "com/ComModule.h"
#include "com/ComObjectCached.h"
#include "com/ComPtr.h"
#include "kelvane.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/CountingOuter.h"
#include "tests/support/Sweep.h"
#include "tests/support/SweepCreation.h"

namespace {

// What the instance creator was called with, and what it answers.
struct CreatorCall {
  int calls = 0;
  IUnknown* outer = nullptr;
  IID riid = {};
  // Starts non-null, so a null seen after a call proves that the factory cleared the caller's
  // pointer before it called the creator.
  void* ppvOnEntry = reinterpret_cast<void*>(1);
  HRESULT answer = S_OK;
};
// The creator is a plain function pointer with no room for state, so calls are recorded in this
// global, which SetUp resets for each test.
CreatorCall g_call;

HRESULT WINAPI RecordingCreator(IUnknown* outer, REFIID riid, void** ppv) {
  ++g_call.calls;
  g_call.outer = outer;
  g_call.riid = riid;
  // Reads through ppv, so the factory must have refused a null pointer before it gets here.
  g_call.ppvOnEntry = *ppv;
  return g_call.answer;
}

int g_factoriesDestroyed = 0;
class CProbeFactory : public CComClassFactory {
 public:
  ~CProbeFactory() { ++g_factoriesDestroyed; }
};

class ClassObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    g_call = CreatorCall{};
    g_factoriesDestroyed = 0;
    // The lock count belongs to the whole process, so tests compare the change from this starting
    // value and not the count itself.
    base_ = g_module.GetLockCount();
  }
  LONG Locks() const { return g_module.GetLockCount() - base_; }

  // A factory as the class table makes it: the cache's reference only.
  ComPtr<IClassFactory> MakeCachedFactory(IUnknown** cache) {
    // The reference returned in cache is the caller's to release. The QueryInterface below adds
    // the client's, so the count goes from 1 to 2 and the module is locked once.
    EXPECT_EQ(S_OK, CreateCachedClassFactory(&RecordingCreator, IID_IUnknown,
                                             reinterpret_cast<void**>(cache)));
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(S_OK, (*cache)->QueryInterface(IID_IClassFactory, factory.ReceiveVoid()));
    return factory;
  }
  LONG base_ = 0;
};

TEST_F(ClassObjectTest, CreateInstanceChecksThenCallsTheInstanceCreator) {
  IUnknown* cache = nullptr;
  ComPtr<IClassFactory> factory = MakeCachedFactory(&cache);
  CountingOuter outer;

  EXPECT_EQ(E_POINTER, factory->CreateInstance(nullptr, IID_IKelvane, nullptr));
  void* p = reinterpret_cast<void*>(1);
  // An outer object may ask only for IUnknown. Any other interface is refused before the creator
  // runs, and the output pointer is still cleared.
  EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, IID_IKelvane, &p));
  EXPECT_EQ(nullptr, p);
  EXPECT_EQ(0, g_call.calls);

  // Otherwise the creator's answer is the result, with *ppv cleared first.
  struct Case {
    IUnknown* outer;
    const IID* riid;
    HRESULT answer;
  } cases[] = {{nullptr, &IID_IKelvane, S_OK},
               {nullptr, &IID_IDispatch, E_NOINTERFACE},
               {&outer, &IID_IUnknown, E_OUTOFMEMORY},
               {&outer, &IID_IUnknown, static_cast<HRESULT>(0x80041234)}};
  for (const Case& c : cases) {
    g_call = CreatorCall{};
    g_call.answer = c.answer;
    // Set to non-null again for each case, as the call before has cleared it.
    p = reinterpret_cast<void*>(1);
    EXPECT_EQ(c.answer, factory->CreateInstance(c.outer, *c.riid, &p));
    EXPECT_EQ(1, g_call.calls);
    EXPECT_EQ(c.outer, g_call.outer);
    EXPECT_TRUE(InlineIsEqualGUID(*c.riid, g_call.riid));
    EXPECT_EQ(nullptr, g_call.ppvOnEntry);
  }
  // The client's reference goes first, which leaves the cache's as the last one, so the Release
  // below must return 0.
  factory.Reset();
  EXPECT_EQ(0u, cache->Release());
}

TEST_F(ClassObjectTest, OnlyReferencesBeyondTheCachesHoldTheModule) {
  // CreateInstance hands back an object that has no reference yet; the QueryInterface that follows
  // makes the first one, which plays the part of the cache's.
  CComObjectCached<CProbeFactory>* object = nullptr;
  ASSERT_EQ(S_OK, CComObjectCached<CProbeFactory>::CreateInstance(&object));
  IUnknown* cache = nullptr;
  ASSERT_EQ(S_OK, object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&cache)));
  EXPECT_EQ(0, Locks());  // count 1: the cache's

  IClassFactory* client = nullptr;
  ASSERT_EQ(S_OK, cache->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&client)));
  EXPECT_EQ(static_cast<void*>(cache), static_cast<void*>(client));  // its only map entry
  EXPECT_EQ(1, Locks());  // count 2
  // Only the steps between 1 and 2 change the module lock. Going from 2 to 3 and back leaves it at
  // 1.
  EXPECT_EQ(3u, client->AddRef());
  EXPECT_EQ(1, Locks());
  EXPECT_EQ(2u, client->Release());
  EXPECT_EQ(1, Locks());
  EXPECT_EQ(1u, client->Release());
  EXPECT_EQ(0, Locks());  // back to the cache's reference
  // The rule goes by the count and not by who holds the pointer: a second reference taken through
  // the cache's own pointer locks the module as well.
  EXPECT_EQ(2u, cache->AddRef());
  EXPECT_EQ(1, Locks());
  EXPECT_EQ(1u, cache->Release());

  // A refused QueryInterface must not leave a reference behind; if it did, the last Release below
  // would not return 0.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, cache->QueryInterface(IID_IKelvane, &other));
  EXPECT_EQ(nullptr, other);
  EXPECT_EQ(E_NOINTERFACE, cache->QueryInterface(IID_IDispatch, &other));

  EXPECT_EQ(0, g_factoriesDestroyed);
  EXPECT_EQ(0u, cache->Release());
  EXPECT_EQ(1, g_factoriesDestroyed);
  EXPECT_EQ(0, Locks());
}

TEST_F(ClassObjectTest, LockServerCountsWithoutAFloor) {
  IUnknown* cache = nullptr;
  ComPtr<IClassFactory> factory = MakeCachedFactory(&cache);
  ASSERT_EQ(1, Locks());  // the client reference
  EXPECT_EQ(S_OK, factory->LockServer(TRUE));
  // Any non-zero value is one lock, not that many: 1 for the client, 1 for TRUE and 1 for the 7
  // make 3.
  EXPECT_EQ(S_OK, factory->LockServer(7));
  EXPECT_EQ(3, Locks());
  EXPECT_EQ(S_OK, factory->LockServer(FALSE));
  EXPECT_EQ(S_OK, factory->LockServer(FALSE));
  EXPECT_EQ(1, Locks());
  // An unmatched unlock is the client's bug: the count simply goes below.
  EXPECT_EQ(S_OK, factory->LockServer(FALSE));
  // Two unlocks with none outstanding take the count from 1 to -1. The two locks after this bring
  // it back to 1, and dropping the client's reference ends it at 0, so later tests find the count
  // unchanged.
  EXPECT_EQ(S_OK, factory->LockServer(FALSE));
  EXPECT_EQ(-1, Locks());
  EXPECT_EQ(S_OK, factory->LockServer(TRUE));
  EXPECT_EQ(S_OK, factory->LockServer(TRUE));
  factory.Reset();
  EXPECT_EQ(0u, cache->Release());
}

TEST_F(ClassObjectTest, ClassObjectCreatorFailuresLeaveNothing) {
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_POINTER, CreateCachedClassFactory(&RecordingCreator, IID_IUnknown, nullptr));
  // The object exists by the time the interface is refused, so it has to be destroyed again and
  // the output cleared.
  EXPECT_EQ(E_NOINTERFACE, CreateCachedClassFactory(&RecordingCreator, IID_IDispatch, &p));
  EXPECT_EQ(nullptr, p);
  // The object, then its root's critical section.
  EXPECT_EQ(2, seam::SweepCreation("cached class object", [](void** made) {
    return CreateCachedClassFactory(&RecordingCreator, IID_IUnknown, made);
  }));
  EXPECT_EQ(0, Locks());
}

}  // namespace
