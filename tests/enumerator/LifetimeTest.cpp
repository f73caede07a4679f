// Creation, identity, storage access and destruction of an enumerator.
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "com/ComModule.h"
#include "tests/enumerator/EnumTestSupport.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/Sweep.h"

namespace {

using enumtest::Names;

TEST(LifetimeTest, CreateInstanceRefusesANullOutPointer) {
  EXPECT_EQ(E_POINTER, TypeNameEnumObject::CreateInstance(nullptr));
}

// The first allocation is the object, the second its lock.
TEST(LifetimeTest, CreateInstanceOutOfMemoryMakesNothing) {
  // The sweep lets allocation 1 fail, then allocation 2; the next run meets no failure and takes
  // the success branch, so two failures are counted.
  EXPECT_EQ(2, seam::Sweep("enumerator creation", [](seam::Injection& fault) {
    // A non-null start value, so the null found after a failure must have been written by the
    // call.
    TypeNameEnumObject* object = reinterpret_cast<TypeNameEnumObject*>(0x5a5a5a5a);
    fault.Arm();
    const HRESULT hr = TypeNameEnumObject::CreateInstance(&object);
    if (fault.Disarm()) {
      EXPECT_EQ(E_OUTOFMEMORY, hr);
      EXPECT_EQ(nullptr, object);
    } else {
      ASSERT_EQ(S_OK, hr);
      // A fresh object holds no reference yet, so it is deleted directly instead of released.
      delete object;
    }
  }));
}

// Before its items are given there is no storage: Next fails, and destroying the object
// directly frees nothing else.
TEST(LifetimeTest, AnObjectWithoutStorage) {
  const LONG locksBefore = g_module.GetLockCount();
  TypeNameEnumObject* object = enumtest::MakeObject();
  ASSERT_NE(nullptr, object);
  EXPECT_EQ(locksBefore + 1, g_module.GetLockCount());
  BSTR slot = nullptr;
  // Neither 0 nor 1, so finding 7 afterwards shows that the failing call left the count unwritten.
  ULONG fetched = 7;
  EXPECT_EQ(E_FAIL, object->RemNext(1, &slot, &fetched));
  EXPECT_EQ(nullptr, slot);
  EXPECT_EQ(7u, fetched);
  const long liveBefore = seam::LiveBstrs();
  delete object;
  EXPECT_EQ(liveBefore, seam::LiveBstrs());
  EXPECT_EQ(locksBefore, g_module.GetLockCount());
}

TEST(LifetimeTest, AnswersItsTwoInterfacesWithOneIdentity) {
  ComPtr<IEnumTypeNames> e = enumtest::MakeEnum({L"A"});
  ComPtr<IUnknown> unknown;
  ComPtr<ITavEnumInternal> internal;
  ComPtr<IUnknown> unknownAgain;
  ASSERT_EQ(S_OK, e->QueryInterface(IID_IUnknown, unknown.ReceiveVoid()));
  ASSERT_EQ(S_OK, e->QueryInterface(IID_ITavEnumInternal, internal.ReceiveVoid()));
  ASSERT_EQ(S_OK, internal->QueryInterface(IID_IUnknown, unknownAgain.ReceiveVoid()));
  EXPECT_EQ(static_cast<IUnknown*>(e.Get()), unknown.Get());
  EXPECT_EQ(unknown.Get(), unknownAgain.Get());
  // The two interface pointers differ in address, so comparing them directly can't show that they
  // belong to one object; the IUnknown pointers above can.
  EXPECT_NE(static_cast<void*>(internal.Get()), static_cast<void*>(e.Get()));

  // One count behind both interfaces.
  EXPECT_EQ(5u, internal->AddRef());
  // e, unknown, internal and unknownAgain hold one reference each, so the extra one taken through
  // internal makes five, and releasing it through e returns to four.
  EXPECT_EQ(4u, e->Release());

  void* other = reinterpret_cast<void*>(0x5a5a5a5a);
  EXPECT_EQ(E_NOINTERFACE, e->QueryInterface(IID_IKelvane, &other));
  EXPECT_EQ(nullptr, other);
  EXPECT_EQ(E_POINTER, internal->QueryInterface(IID_IEnumTypeNames, nullptr));
}

TEST(LifetimeTest, GetItemsGivesTheWholeStorageInItsCurrentOrder) {
  BSTR* array = nullptr;
  ComPtr<IEnumTypeNames> e = enumtest::MakeEnum({L"c", L"1", L"a", L"b"}, &array);
  ComPtr<ITavEnumInternal> internal;
  ASSERT_EQ(S_OK, e->QueryInterface(IID_ITavEnumInternal, internal.ReceiveVoid()));
  EXPECT_EQ(S_OK, internal->GetItems(nullptr, nullptr));

  // Filter 1 hides "1", the sort reorders the array in place, and the fetch moves the position; of
  // the three only the sort shows in what GetItems returns.
  EXPECT_EQ(S_OK, e->Filter(1));
  EXPECT_EQ(S_OK, e->Sort(1));
  enumtest::Next(e.Get(), 1);
  const long liveBefore = seam::LiveBstrs();
  ULONG count = 0;
  BSTR* first = nullptr;
  EXPECT_EQ(S_OK, internal->GetItems(&count, &first));
  EXPECT_EQ(4u, count);
  EXPECT_EQ(array, first);  // the storage itself, not a copy
  EXPECT_EQ((Names{L"1", L"a", L"b", L"c"}), Names(first, first + count));
  // No BSTR was created, so the strings still belong to the enumerator and must not be freed here.
  EXPECT_EQ(liveBefore, seam::LiveBstrs());
}

TEST(LifetimeTest, ReleaseFreesEveryNameAndTheArrayOnce) {
  const LONG locksBefore = g_module.GetLockCount();
  const long liveBefore = seam::LiveBstrs();
  BSTR* array = nullptr;
  ComPtr<IEnumTypeNames> e = enumtest::MakeEnum({L"A", L"", L"C"}, &array);
  // The empty name counts too: it is an allocated BSTR of length zero, not a null.
  EXPECT_EQ(liveBefore + 3, seam::LiveBstrs());
  EXPECT_EQ(locksBefore + 1, g_module.GetLockCount());
  enumtest::Next(e.Get(), 2);  // copies handed out are the caller's
  EXPECT_EQ(liveBefore + 3, seam::LiveBstrs());

  enumtest::WatchArray(array);
  e.Reset();
  // Read before the watch is cleared, since clearing it sets the count back to zero.
  EXPECT_EQ(1, enumtest::WatchedArrayFrees());
  EXPECT_EQ(liveBefore, seam::LiveBstrs());
  EXPECT_EQ(locksBefore, g_module.GetLockCount());
  enumtest::WatchArray(nullptr);
}

// An object that notes what has already been given back when the
// enumerator releases it.
class KeepAliveProbe : public IUnknown {
 public:
  STDMETHOD(QueryInterface)(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  // Takes its readings before dropping the count, so they show what the enumerator had already
  // given back at that moment. Nothing is deleted at zero, because the test keeps the probe on its
  // stack.
  STDMETHOD_(ULONG, Release)() override {
    locksAtRelease = g_module.GetLockCount();
    liveAtRelease = seam::LiveBstrs();
    arrayFreesAtRelease = enumtest::WatchedArrayFrees();
    return --refs;
  }
  ULONG refs = 1;
  LONG locksAtRelease = -1;
  long liveAtRelease = -1;
  int arrayFreesAtRelease = -1;
};

// Taking an array over allocates nothing and cannot fail, and the call says
// so: it returns nothing that a caller could leave unchecked. (Copying can
// fail; its result must be used, or the build fails.)
static_assert(std::is_void_v<decltype(std::declval<TypeNameEnumObject&>().AdoptItems(
                  nullptr, nullptr, nullptr))>,
              "AdoptItems cannot fail");

// Destruction frees the names and the array, then releases the object kept
// alive, and gives the module lock back only after all of that.
TEST(LifetimeTest, DestructionOrder) {
  const LONG locksBefore = g_module.GetLockCount();
  const long liveBefore = seam::LiveBstrs();
  KeepAliveProbe probe;
  TypeNameEnumObject* object = enumtest::MakeObject();
  ASSERT_NE(nullptr, object);
  BSTR* array = new (std::nothrow) BSTR[2];
  array[0] = SysAllocString(L"A");
  array[1] = SysAllocString(L"B");
  object->AdoptItems(array, array + 2, &probe);
  EXPECT_EQ(2u, probe.refs);
  // Storing the same object again changes nothing.
  object->AdoptItems(array, array + 2, &probe);
  EXPECT_EQ(2u, probe.refs);

  ComPtr<IEnumTypeNames> e;
  ASSERT_EQ(S_OK, object->QueryInterface(IID_IEnumTypeNames, e.ReceiveVoid()));
  enumtest::WatchArray(array);
  e.Reset();
  EXPECT_EQ(1u, probe.refs);
  EXPECT_EQ(locksBefore + 1, probe.locksAtRelease);
  EXPECT_EQ(locksBefore, g_module.GetLockCount());
  EXPECT_EQ(liveBefore, probe.liveAtRelease);
  EXPECT_EQ(1, probe.arrayFreesAtRelease);
  enumtest::WatchArray(nullptr);
}

}  // namespace
