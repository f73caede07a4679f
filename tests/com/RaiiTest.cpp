// The owning types: each string and reference released exactly once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "com/BstrArray.h"
#include "com/BstrBlock.h"
#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "com/ScopedRegKey.h"
#include "com/SrwLock.h"
#include "com/ScopedVariant.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/CountedUnknown.h"
#include "tests/support/RegistrySeam.h"

namespace {

typedef CountedUnknown Counted;

TEST(ComPtrTest, CountsReferences) {
  Counted object;
  {
    ComPtr<IUnknown> a(&object);
    EXPECT_EQ(2, object.Refs());
    ComPtr<IUnknown> b = a;
    EXPECT_EQ(3, object.Refs());
    ComPtr<IUnknown> c(std::move(b));
    EXPECT_EQ(3, object.Refs());
    EXPECT_FALSE(b);
    ComPtr<IUnknown> d;
    EXPECT_EQ(S_OK, c.As(IID_IUnknown, &d));
    EXPECT_EQ(4, object.Refs());
    object.AddRef();
    d.Attach(&object);  // taking over a reference to what it holds drops the extra one
    EXPECT_EQ(4, object.Refs());
    c.Reset();
    EXPECT_EQ(3, object.Refs());
    IUnknown* raw = d.Detach();
    EXPECT_EQ(3, object.Refs());
    raw->Release();
  }
  EXPECT_EQ(1, object.Refs());
}

// Querying a pointer into itself asks the object before letting go of the
// reference it held, which may be the object's only one.
TEST(ComPtrTest, AsIntoItselfQueriesBeforeLettingGo) {
  Counted object(0);
  {
    ComPtr<IUnknown> p(&object);  // the only reference
    EXPECT_EQ(S_OK, p.As(IID_IUnknown, &p));
    EXPECT_EQ(0, object.callsAfterLastRelease);
    EXPECT_EQ(&object, p.Get());
    EXPECT_EQ(1, object.Refs());

    // A refused query into itself leaves it empty, with nothing held.
    EXPECT_EQ(E_NOINTERFACE, p.As(IID_IDispatch, &p));
    EXPECT_FALSE(p);
    EXPECT_EQ(0, object.Refs());
    EXPECT_EQ(0, object.callsAfterLastRelease);
  }
  EXPECT_EQ(0, object.Refs());
}

// A peer that breaks the rule of QueryInterface: its failing answer still
// writes a pointer, for which it gives no reference.
class WritesOnFailure : public Counted {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (InlineIsEqualGUID(iid, IID_IUnknown)) return Counted::QueryInterface(iid, ppv);
    *ppv = this;
    return E_NOINTERFACE;
  }
};

TEST(ComPtrTest, AFailedQueryHandsOutNothing) {
  WritesOnFailure object;
  ComPtr<IUnknown> held(&object);
  ComPtr<IDispatch> answer;
  EXPECT_EQ(E_NOINTERFACE, held.As(IID_IDispatch, &answer));
  EXPECT_FALSE(answer);
  EXPECT_EQ(E_NOINTERFACE, QueryInto(held.Get(), IID_IDispatch, &answer));
  EXPECT_FALSE(answer);
  held.Reset();
  EXPECT_EQ(1, object.Refs());  // nothing released that was never given
}

// A fill that stops half-way, by a failed copy or a full array, frees what
// it made; a handed-over array is the new owner's alone.
TEST(BstrArrayTest, FreesWhatItMadeUnlessHandedOver) {
  const long before = seam::LiveBstrs();
  {
    BstrArray names(3);
    ASSERT_TRUE(names.Allocated());
    EXPECT_TRUE(names.Add(L"ab", 2));
    {
      seam::ScopedFailure failure(1);
      EXPECT_FALSE(names.Add(L"cd", 2));
    }
    EXPECT_TRUE(names.Add(L"x\0y", 3));
    EXPECT_TRUE(names.Add(L"", 0));
    EXPECT_FALSE(names.Add(L"full", 4));
    ASSERT_EQ(3u, names.Count());
    EXPECT_EQ(3, names.AfterLast() - names.First());
    EXPECT_STREQ(L"ab", names.First()[0]);
    EXPECT_EQ(3u, SysStringLen(names.First()[1]));
    EXPECT_EQ(before + 3, seam::LiveBstrs());
  }
  EXPECT_EQ(before, seam::LiveBstrs());

  BSTR* taken = nullptr;
  {
    BstrArray names(1);
    ASSERT_TRUE(names.Add(L"kept", 4));
    taken = names.First();
    names.HandOver();
    EXPECT_EQ(0u, names.Count());
    EXPECT_FALSE(names.Allocated());
  }
  EXPECT_EQ(before + 1, seam::LiveBstrs());
  EXPECT_STREQ(L"kept", taken[0]);
  SysFreeString(taken[0]);
  delete[] taken;
  EXPECT_EQ(before, seam::LiveBstrs());

  // A count whose array size does not fit in memory's range gets no array.
  BstrArray tooMany(0xFFFFFFFFu);
  EXPECT_FALSE(tooMany.Allocated());
  EXPECT_FALSE(tooMany.Add(L"a", 1));
}

// Strings in one block read as BSTRs: their lengths, their texts and final
// nulls, each length word aligned; the room is never overrun.
TEST(BstrBlockTest, LaysStringsOutAsBstrsInOneAllocation) {
  EXPECT_EQ(8u, BstrBlock::BytesFor(0));   // the length, the null, padding
  EXPECT_EQ(8u, BstrBlock::BytesFor(1));
  EXPECT_EQ(12u, BstrBlock::BytesFor(2));
  EXPECT_EQ(12u, BstrBlock::BytesFor(3));
  EXPECT_EQ(0u, BstrBlock::BytesFor(0x7FFFFFFFu)) << "more than a BSTR can hold";
  const long before = seam::Allocations();
  BstrBlock block(BstrBlock::BytesFor(3) + BstrBlock::BytesFor(0));
  ASSERT_TRUE(block.Allocated());
  EXPECT_EQ(before + 1, seam::Allocations());
  BSTR first = block.AddUnfilled(3);
  ASSERT_NE(nullptr, first);
  std::memcpy(first, L"a\0b", 3 * sizeof(wchar_t));
  BSTR second = block.AddUnfilled(0);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(nullptr, block.AddUnfilled(0)) << "the room is used up";
  EXPECT_EQ(0u, reinterpret_cast<UINT_PTR>(first) % 4);
  EXPECT_EQ(3u, SysStringLen(first));
  EXPECT_EQ(6u, SysStringByteLen(first));
  EXPECT_EQ(L'\0', first[3]);
  EXPECT_EQ(0u, SysStringLen(second));
  EXPECT_EQ(L'\0', second[0]);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(first) + BstrBlock::BytesFor(3),
            reinterpret_cast<unsigned char*>(second));
  // A copy made from one is an ordinary string.
  ScopedBstr copy(SysAllocStringLen(first, SysStringLen(first)));
  EXPECT_EQ(std::wstring(L"a\0b", 3), std::wstring(copy.Get(), SysStringLen(copy.Get())));
  unsigned char* taken = block.HandOver();
  EXPECT_FALSE(block.Allocated());
  EXPECT_EQ(reinterpret_cast<unsigned char*>(first) - sizeof(UINT32), taken);
  delete[] taken;
}

TEST(ScopedRegKeyTest, ClosesTheKeyItHolds) {
  ScopedRegKey key;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, key.Receive()));
  const HKEY handle = key.Get();
  DWORD subkeys = 0;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &subkeys, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  key.Reset();
  EXPECT_EQ(nullptr, key.Get());
  EXPECT_EQ(ERROR_INVALID_HANDLE,
            RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST(ScopedRegKeyTest, PresenceTellsThereNotThereAndCannotTell) {
  EXPECT_EQ(S_OK, RegistryKeyPresence(HKEY_CURRENT_USER, L"Software"));
  EXPECT_EQ(S_FALSE, RegistryKeyPresence(HKEY_CURRENT_USER, L"Software\\NoSuchKelvaneKey\\Deeper"));
  seam::RegistryOpenFailure refused(L"Software", ERROR_ACCESS_DENIED);
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED),
            RegistryKeyPresence(HKEY_CURRENT_USER, L"Software"));
  EXPECT_EQ(1, refused.Refused());
}

// What another thread can take of `lock` without waiting, given back at once.
struct Takeable {
  bool shared, exclusive;
};
Takeable TakeableFromAnotherThread(SrwLock& lock) {
  Takeable t{};
  std::thread other([&] {
    if ((t.shared = lock.TryLockShared())) lock.UnlockShared();
    if ((t.exclusive = lock.TryLockExclusive())) lock.UnlockExclusive();
  });
  other.join();
  return t;
}

TEST(SrwLockTest, ReadersShareWritersExclude) {
  SrwLock lock;
  Takeable t = TakeableFromAnotherThread(lock);
  EXPECT_TRUE(t.shared && t.exclusive);
  {
    SharedLock reading(lock);
    t = TakeableFromAnotherThread(lock);
    EXPECT_TRUE(t.shared);
    EXPECT_FALSE(t.exclusive);
  }
  {
    ExclusiveLock writing(lock);
    t = TakeableFromAnotherThread(lock);
    EXPECT_FALSE(t.shared);
    EXPECT_FALSE(t.exclusive);
  }
  t = TakeableFromAnotherThread(lock);  // both guards gave it back
  EXPECT_TRUE(t.shared && t.exclusive);
}

// The waiter lets go of the lock while it sleeps, so that the waker can take
// it; it holds the lock again when it returns.
TEST(SrwLockTest, AWaitLetsGoWhileAsleepAndHoldsAgainAfter) {
  SrwLock lock;
  CONDITION_VARIABLE wake = CONDITION_VARIABLE_INIT;
  bool ready = false;
  bool heldAfterWait = false;
  std::thread waiter([&] {
    ExclusiveLock holding(lock);
    while (!ready) lock.WaitExclusive(&wake);
    heldAfterWait = !TakeableFromAnotherThread(lock).exclusive;
  });
  {
    ExclusiveLock writing(lock);  // taken while the waiter sleeps, or before it starts
    ready = true;
  }
  WakeConditionVariable(&wake);
  waiter.join();
  EXPECT_TRUE(heldAfterWait);
}

}  // namespace
