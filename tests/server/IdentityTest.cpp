// Identity and counting of Kelvane objects made by the loaded DLL, standalone
// and as the inner object of an aggregate.
#include "tests/server/ServerTest.h"

namespace {

class IdentityTest : public ServerTest {};

// COM clients tell whether two pointers are one object by comparing their IUnknown pointers, so a
// query for IID_IUnknown has to give one address whichever interface it is made through.
TEST_F(IdentityTest, EveryInterfaceGivesTheSameUnknown) {
  ComPtr<IKelvane> kelvane = Create<IKelvane>(IID_IKelvane);
  ASSERT_TRUE(kelvane);
  ComPtr<ITavHelperBase> helper;
  ComPtr<ITavSubscribe> subscribe;
  ASSERT_EQ(S_OK, kelvane.As(IID_ITavHelperBase, &helper));
  ASSERT_EQ(S_OK, helper.As(IID_ITavSubscribe, &subscribe));

  IUnknown* viaEach[3] = {};
  ASSERT_EQ(S_OK, kelvane->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaEach[0])));
  ASSERT_EQ(S_OK, helper->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaEach[1])));
  ASSERT_EQ(S_OK, subscribe->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaEach[2])));
  for (IUnknown* unknown : viaEach) {
    // The casts to void* compare raw addresses, so this also fixes the unknown to the very address
    // of the IKelvane pointer.
    EXPECT_EQ(static_cast<void*>(kelvane.Get()), static_cast<void*>(unknown));
    // Each successful query added a reference. The temporary takes it over and releases it at the
    // end of the statement; otherwise the object would still hold the module at TearDown.
    ComPtr<IUnknown>().Attach(unknown);
  }
  // Each interface pointer round-trips to itself.
  ComPtr<IKelvane> again;
  ASSERT_EQ(S_OK, subscribe.As(IID_IKelvane, &again));
  EXPECT_EQ(kelvane.Get(), again.Get());
}

TEST_F(IdentityTest, NoOtherInterfaceThroughAnyOfThem) {
  ComPtr<IKelvane> kelvane = Create<IKelvane>(IID_IKelvane);
  ASSERT_TRUE(kelvane);
  // Held as IUnknown but asked for by their own IIDs, so the calls below enter through each
  // interface's own vtable.
  ComPtr<IUnknown> through[3];
  ASSERT_EQ(S_OK, kelvane->QueryInterface(IID_IKelvane, through[0].ReceiveVoid()));
  ASSERT_EQ(S_OK, kelvane->QueryInterface(IID_ITavHelperBase, through[1].ReceiveVoid()));
  ASSERT_EQ(S_OK, kelvane->QueryInterface(IID_ITavSubscribe, through[2].ReceiveVoid()));
  for (const ComPtr<IUnknown>& unknown : through) {
    for (const IID* iid : {&IID_ITavBase, &IID_IDispatch, &IID_IClassFactory, &IID_IEnumTypeNames,
                           &IID_ITavEnumInternal}) {
      // A non-null start value shows that a refused query writes null; with p null beforehand, the
      // check would pass even if nothing was written.
      void* p = reinterpret_cast<void*>(1);
      EXPECT_EQ(E_NOINTERFACE, unknown->QueryInterface(*iid, &p));
      EXPECT_EQ(nullptr, p);
    }
    EXPECT_EQ(E_POINTER, unknown->QueryInterface(IID_IUnknown, nullptr));
  }
}

TEST_F(IdentityTest, CountsStartAtOneAndTheLastReleaseDestroys) {
  IUnknown* unknown = nullptr;
  ASSERT_EQ(S_OK, Factory()->CreateInstance(nullptr, IID_IUnknown,
                                            reinterpret_cast<void**>(&unknown)));
  EXPECT_EQ(2u, unknown->AddRef());
  EXPECT_EQ(1u, unknown->Release());
  // One reference is still out, so the module counts as in use. The temporary from Factory() went
  // at the end of its own statement.
  EXPECT_EQ(S_FALSE, server_.CanUnloadNow());
  EXPECT_EQ(0u, unknown->Release());
  EXPECT_EQ(S_OK, server_.CanUnloadNow());
}

TEST_F(IdentityTest, TheInnerUnknownOfAnAggregate) {
  CountingOuter outer;
  IUnknown* inner = nullptr;
  // When an outer is given, COM allows only IID_IUnknown here: the outer needs the inner object's
  // own unknown to control its lifetime.
  ASSERT_EQ(S_OK, Factory()->CreateInstance(&outer, IID_IUnknown,
                                            reinterpret_cast<void**>(&inner)));
  ASSERT_NE(nullptr, inner);
  EXPECT_NE(static_cast<IUnknown*>(&outer), inner);
  // The contained object must not count a reference on its outer, or the two would keep each other
  // alive.
  EXPECT_EQ(1u, outer.refs);

  // IUnknown: the inner unknown itself, on the aggregate's own count.
  IUnknown* again = nullptr;
  ASSERT_EQ(S_OK, inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again)));
  EXPECT_EQ(inner, again);
  EXPECT_EQ(3u, inner->AddRef());
  EXPECT_EQ(2u, inner->Release());
  EXPECT_EQ(1u, again->Release());
  EXPECT_EQ(1u, outer.refs);

  // The map's interfaces come from the contained object, counted on the outer.
  IKelvane* kelvane = nullptr;
  ASSERT_EQ(S_OK, inner->QueryInterface(IID_IKelvane, reinterpret_cast<void**>(&kelvane)));
  EXPECT_EQ(2u, outer.refs);
  EXPECT_EQ(3u, kelvane->AddRef());  // the outer's count, returned as it is
  EXPECT_EQ(2u, kelvane->Release());
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, inner->QueryInterface(IID_ITavBase, &p));
  EXPECT_EQ(nullptr, p);
  // The inner unknown answers from its own map. If it asked the outer instead, an outer that
  // forwards queries to it would recurse without end.
  EXPECT_EQ(0, outer.queries);

  // Through the contained object every query goes to the outer, which decides.
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(E_NOINTERFACE, kelvane->QueryInterface(IID_ITavHelperBase, unknown.ReceiveVoid()));
  EXPECT_EQ(1, outer.queries);
  outer.answerHelperBase = inner;  // an outer that hands out what it likes
  ASSERT_EQ(S_OK, kelvane->QueryInterface(IID_ITavHelperBase, unknown.ReceiveVoid()));
  EXPECT_EQ(inner, unknown.Get());
  unknown.Reset();
  ASSERT_EQ(S_OK, kelvane->QueryInterface(IID_IUnknown, unknown.ReceiveVoid()));
  EXPECT_EQ(static_cast<IUnknown*>(&outer), unknown.Get());
  EXPECT_EQ(3, outer.queries);
  // This reference is on the outer's count, so it goes first: the Release of kelvane then takes
  // that count from 2 to 1.
  unknown.Reset();

  EXPECT_EQ(1u, kelvane->Release());
  EXPECT_EQ(1u, outer.refs);
  EXPECT_EQ(S_FALSE, server_.CanUnloadNow());
  EXPECT_EQ(0u, inner->Release());
  EXPECT_EQ(S_OK, server_.CanUnloadNow());
}

}  // namespace
