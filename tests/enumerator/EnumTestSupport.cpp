/*
 * Builds enumerators from name lists and reads them back through their COM interfaces. MakeEnum
 * gives its strings and array to the enumerator, whose destruction then reaches the array delete
 * defined at the end. That delete compares each pointer with the one WatchArray stored, so
 * WatchArray must come before the release to be counted.
 */
#include "tests/enumerator/EnumTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "com/ScopedBstr.h"

namespace enumtest {
namespace {

std::atomic<const void*> g_watched{nullptr};
std::atomic<int> g_watchedFrees{0};

}  // namespace

TypeNameEnumObject* MakeObject() {
  TypeNameEnumObject* object = nullptr;
  EXPECT_EQ(S_OK, TypeNameEnumObject::CreateInstance(&object));
  return object;
}

ComPtr<IEnumTypeNames> MakeEnum(const Names& names, BSTR** array) {
  ComPtr<IEnumTypeNames> result;
  TypeNameEnumObject* object = MakeObject();
  if (!object) return result;
  BSTR* items = new (std::nothrow) BSTR[names.size()];
  for (size_t i = 0; i < names.size(); ++i) items[i] = SysAllocString(names[i].c_str());
  object->AdoptItems(items, items + names.size(), nullptr);
  // The object starts unreferenced; this query takes the first reference, which result owns.
  EXPECT_EQ(S_OK, object->QueryInterface(IID_IEnumTypeNames, result.ReceiveVoid()));
  if (array) *array = items;
  return result;
}

Fetched Next(IEnumTypeNames* e, ULONG count) {
  std::vector<BSTR> slots(count + 1, nullptr);
  Fetched out{E_UNEXPECTED, 0xDEADu, {}};
  out.hr = e->RemNext(count, slots.data(), &out.count);
  // A failed call can leave 0xDEAD in out.count, so the second bound stops at the slots asked for:
  // with count 1, one "<null>" is recorded.
  for (ULONG i = 0; i < out.count && i < count; ++i) {
    ScopedBstr owned(slots[i]);
    out.names.push_back(owned.Get() ? owned.Get() : L"<null>");
  }
  return out;
}

Names Items(IEnumTypeNames* e) {
  ComPtr<ITavEnumInternal> internal;
  EXPECT_EQ(S_OK, e->QueryInterface(IID_ITavEnumInternal, internal.ReceiveVoid()));
  ULONG count = 0;
  BSTR* first = nullptr;
  EXPECT_EQ(S_OK, internal->GetItems(&count, &first));
  // Copied, because first points into the enumerator's own storage.
  return Names(first, first + count);
}

void WatchArray(const void* watched) {
  g_watchedFrees = 0;
  g_watched = watched;
}
int WatchedArrayFrees() { return g_watchedFrees; }

}  // namespace enumtest

// The test program's array delete: counts the watched array, then frees as
// the run time does (the allocation seam takes memory from malloc).
void operator delete[](void* p) noexcept {
  // Without the null test, deleting null would match while nothing is watched.
  if (p && p == enumtest::g_watched.load()) ++enumtest::g_watchedFrees;
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept { operator delete[](p); }
