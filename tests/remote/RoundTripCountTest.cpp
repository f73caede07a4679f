// GetAllTypeNames and UnpackTypeNames cross a boundary once: the request's
// one reply brings every name, and the enumerator made from them on the
// caller's side pages, sorts and goes without another round trip. Counted
// by the bench's channel hook, which sees every call leaving the apartment.
#include "tests/remote/RemoteSupport.h"

#include "bench/remote/RoundTrips.h"
#include "com/ScopedBstr.h"
#include "com/ScopedVariant.h"

namespace {

// All names at once, the one retrieval mode.
TavRetrievalParams Retrieval() {
  TavRetrievalParams retrieval = {};
  retrieval.noOfElts = -2;
  return retrieval;
}

// GetAllTypeNames, a drain in small batches, a sort, a clone and the
// release of both: the round trips that all of it made.
LONG TripsOfAFullDrain(IKelvane* kelvane, ULONG* names) {
  const LONG before = bench::RoundTrips();
  {
    TavRetrievalParams retrieval = Retrieval();
    ComPtr<IEnumTypeNames> enumerator;
    EXPECT_EQ(S_OK, kelvane->GetAllTypeNames(nullptr, &retrieval, enumerator.Receive()));
    if (!enumerator) return -1;
    EXPECT_EQ(S_OK, enumerator->Sort(TavSortNatural));
    ComPtr<IEnumTypeNames> clone;
    EXPECT_EQ(S_OK, enumerator->Clone(clone.Receive()));
    *names = 0;
    BSTR batch[2];
    ULONG fetched = 0;
    while (SUCCEEDED(enumerator->RemNext(2, batch, &fetched)) && fetched) {
      for (ULONG i = 0; i < fetched; ++i) ScopedBstr owned(batch[i]);
      *names += fetched;
    }
  }
  return bench::RoundTrips() - before;
}

TEST(RoundTripCountTest, NamesFromAnotherApartmentComeInOneRoundTrip) {
  ASSERT_TRUE(bench::CountRoundTrips());
  ComApartment sta(COINIT_APARTMENTTHREADED);
  ComPtr<IKelvane> kelvane = AxesKelvane();
  ASSERT_TRUE(kelvane);
  RunHandedOver(kelvane.Get(), COINIT_MULTITHREADED, [&](IKelvane* remote) {
    ULONG names = 0;
    EXPECT_EQ(1, TripsOfAFullDrain(remote, &names));
    EXPECT_LT(2u, names) << "several batches";

    // UnpackTypeNames of a list of the caller's: one round trip too.
    ScopedVariant list;
    list.SetBstr(SysAllocString(L"b\ta\tc\t"));
    const LONG before = bench::RoundTrips();
    {
      TavRetrievalParams retrieval = {};
      ComPtr<IEnumTypeNames> enumerator;
      EXPECT_EQ(S_OK, remote->UnpackTypeNames(list.Get(), &retrieval, enumerator.Receive()));
      EXPECT_EQ(3, retrieval.noOfElts);
      ASSERT_TRUE(enumerator);
      EXPECT_EQ(S_OK, enumerator->Skip(3));
    }
    EXPECT_EQ(1, bench::RoundTrips() - before);

    // The hook counts what travels: a call on the proxy of the object is one.
    const LONG bare = bench::RoundTrips();
    ComPtr<ITavSubscribe> subscribe;
    ASSERT_EQ(S_OK, remote->QueryInterface(IID_ITavSubscribe, subscribe.ReceiveVoid()));
    const LONG afterQuery = bench::RoundTrips();
    EXPECT_EQ(E_NOTIMPL, subscribe->Unsubscribe(nullptr, 0));
    EXPECT_EQ(1, bench::RoundTrips() - afterQuery);
    EXPECT_LE(bare, afterQuery);
  });
}

}  // namespace

namespace {

// The enumerator that came across is the caller's own object, not a proxy:
// it serves after the apartment that received it has ended and every proxy
// and stub of the call is gone (a proxy would be dead by then).
TEST(RoundTripCountTest, TheEnumeratorOutlivesTheApartmentThatReceivedIt) {
  ComPtr<IEnumTypeNames> kept;
  bool local = false;
  {
    ComApartment sta(COINIT_APARTMENTTHREADED);
    ComPtr<IKelvane> kelvane = AxesKelvane();
    ASSERT_TRUE(kelvane);
    RunHandedOver(kelvane.Get(), COINIT_MULTITHREADED, [&](IKelvane* remote) {
      TavRetrievalParams retrieval = Retrieval();
      EXPECT_EQ(S_OK, remote->GetAllTypeNames(nullptr, &retrieval, kept.Receive()));
      ComPtr<ITavEnumInternal> internal;
      local = kept && SUCCEEDED(kept->QueryInterface(IID_ITavEnumInternal, internal.ReceiveVoid()));
    });
    kelvane.Reset();
  }
  if (!local) {
    kept.Detach();  // a proxy whose apartment is gone: not to be touched
    FAIL() << "the enumerator is no object of this process";
  }
  ComApartment mta(COINIT_MULTITHREADED);
  CoFreeUnusedLibrariesEx(0, 0);
  ULONG names = 0;
  BSTR batch[8];
  ULONG fetched = 0;
  while (SUCCEEDED(kept->RemNext(8, batch, &fetched)) && fetched) {
    for (ULONG i = 0; i < fetched; ++i) ScopedBstr owned(batch[i]);
    names += fetched;
  }
  EXPECT_LT(2u, names);
  ComPtr<IEnumTypeNames> clone;
  EXPECT_EQ(S_OK, kept->Clone(clone.Receive()));
}

}  // namespace
