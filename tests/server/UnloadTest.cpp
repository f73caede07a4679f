// The unload test: DllCanUnloadNow answers S_OK exactly when nothing that the
// module gave out is in use, whatever holds it.
#include "tests/server/ServerTest.h"

namespace {

class UnloadTest : public ServerTest {};

TEST_F(UnloadTest, NothingHoldsTheModuleRightAfterLoad) {
  EXPECT_EQ(S_OK, server_.CanUnloadNow());
}

TEST_F(UnloadTest, AClientReferenceToTheClassObjectHoldsIt) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(S_OK, server_.GetFactory(&factory));
  EXPECT_EQ(S_FALSE, server_.CanUnloadNow());
  EXPECT_EQ(3u, factory->AddRef());  // the cache's reference, ours, one more
  EXPECT_EQ(2u, factory->Release());
  EXPECT_EQ(S_FALSE, server_.CanUnloadNow());
  EXPECT_EQ(1u, factory->Release());  // the cache's is left
  EXPECT_EQ(S_OK, server_.CanUnloadNow());
}

TEST_F(UnloadTest, LockServerHoldsItUntilGivenBack) {
  ComPtr<IClassFactory> factory = Factory();
  EXPECT_EQ(S_OK, factory->LockServer(TRUE));
  factory.Reset();
  EXPECT_EQ(S_FALSE, server_.CanUnloadNow());
  factory = Factory();
  EXPECT_EQ(S_OK, factory->LockServer(FALSE));
  factory.Reset();
  EXPECT_EQ(S_OK, server_.CanUnloadNow());

  // An unmatched unlock takes the count below zero, which also keeps the
  // module loaded, until a lock evens it out.
  factory = Factory();
  EXPECT_EQ(S_OK, factory->LockServer(FALSE));
  factory.Reset();
  EXPECT_EQ(S_FALSE, server_.CanUnloadNow());
  factory = Factory();
  EXPECT_EQ(S_OK, factory->LockServer(TRUE));
  factory.Reset();
  EXPECT_EQ(S_OK, server_.CanUnloadNow());
}

TEST_F(UnloadTest, ALivingObjectHoldsIt) {
  ComPtr<IKelvane> standalone = Create<IKelvane>(IID_IKelvane);
  ASSERT_TRUE(standalone);
  CountingOuter outer;
  ComPtr<IUnknown> inner;
  ASSERT_EQ(S_OK, Factory()->CreateInstance(&outer, IID_IUnknown, inner.ReceiveVoid()));
  EXPECT_EQ(S_FALSE, server_.CanUnloadNow());  // no class object reference left
  standalone.Reset();
  EXPECT_EQ(S_FALSE, server_.CanUnloadNow());
  inner.Reset();
  EXPECT_EQ(S_OK, server_.CanUnloadNow());
}

TEST_F(UnloadTest, AFailedCreationLeavesNothingBehind) {
  ComPtr<IClassFactory> factory = Factory();
  CountingOuter outer;
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_IDispatch, &p));
  EXPECT_EQ(nullptr, p);
  EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_ITavBase, &p));
  EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, IID_IKelvane, &p));
  factory.Reset();
  EXPECT_EQ(S_OK, server_.CanUnloadNow());
  EXPECT_EQ(1u, outer.refs);
}

}  // namespace
