// The TypeNames collection and its enumerator in process, where the
// allocation seam can make each allocation fail: every refusal leaves
// nothing behind and the objects as they were.
#include <gtest/gtest.h>
#include <windows.h>

#include "automation/NameEnum.h"
#include "automation/NameList.h"
#include "automation/TypeNamesObject.h"
#include "com/ComModule.h"
#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "com/ScopedVariant.h"
#include "tests/automation/TestVariants.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/Sweep.h"

namespace {

using automationtest::Long;

// A collection of `count` names "n0", "n1", ...
ComPtr<ITypeNames> MakeCollection(ULONG count) {
  NameList list;
  EXPECT_TRUE(list.Allocate(count));
  for (ULONG i = 0; i < count; ++i) {
    wchar_t text[16];
    wsprintfW(text, L"n%lu", i);
    list.FreeSlots()[0] = SysAllocString(text);
    list.Filled(1);
  }
  ComPtr<ITypeNames> collection;
  EXPECT_EQ(S_OK, CTypeNames::Create(&list, collection.Receive()));
  EXPECT_EQ(0u, list.Count());  // taken over
  return collection;
}

TEST(AutomationCollection, CreationOutOfMemoryKeepsTheNames) {
  seam::Sweep("collection creation", [](seam::Injection& fault) {
    NameList list;
    ASSERT_TRUE(list.Allocate(2));
    list.FreeSlots()[0] = SysAllocString(L"a");
    list.FreeSlots()[1] = SysAllocString(L"b");
    list.Filled(2);
    ComPtr<ITypeNames> collection;
    fault.Arm();
    const HRESULT hr = CTypeNames::Create(&list, collection.Receive());
    if (fault.Disarm()) {
      EXPECT_EQ(E_OUTOFMEMORY, hr);
      EXPECT_FALSE(collection);
      EXPECT_EQ(2u, list.Count());  // still the caller's, freed by it
    } else {
      ASSERT_EQ(S_OK, hr);
      long count = 0;
      collection->get_Count(&count);
      EXPECT_EQ(2, count);
    }
  });
}

TEST(AutomationCollection, ItemOutOfMemory) {
  auto collection = MakeCollection(3);
  EXPECT_EQ(1, seam::Sweep("Item", [&](seam::Injection& fault) {
    BSTR name = reinterpret_cast<BSTR>(0x5a5a5a5a);
    fault.Arm();
    const HRESULT hr = collection->get_Item(Long(1), &name);
    if (fault.Disarm()) {
      EXPECT_EQ(E_OUTOFMEMORY, hr);
      EXPECT_EQ(nullptr, name);
    } else {
      ASSERT_EQ(S_OK, hr);
      EXPECT_STREQ(L"n1", name);
      SysFreeString(name);
    }
  }));
}

// The strings of an array that was made are freed here one by one, where the
// seam counts them, before the system's SafeArrayDestroy (which it does not
// see) frees the array.
void FreeArray(ScopedVariant* array) {
  VARIANT* items = nullptr;
  SAFEARRAY* parray = array->Get().parray;
  ASSERT_EQ(S_OK, SafeArrayAccessData(parray, reinterpret_cast<void**>(&items)));
  for (ULONG i = 0; i < parray->rgsabound[0].cElements; ++i) VariantClear(&items[i]);
  SafeArrayUnaccessData(parray);
  array->Reset();
}

TEST(AutomationCollection, ToArrayOutOfMemory) {
  auto collection = MakeCollection(3);
  for (long k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    ScopedVariant array;
    HRESULT hr;
    {
      seam::ScopedFailure failure(k);
      hr = collection->ToArray(array.Receive());
    }
    EXPECT_EQ(E_OUTOFMEMORY, hr);
    EXPECT_EQ(VT_EMPTY, array.Type());
  }
  ScopedVariant array;
  ASSERT_EQ(S_OK, collection->ToArray(array.Receive()));
  EXPECT_EQ(VT_ARRAY | VT_VARIANT, array.Type());
  FreeArray(&array);
}

// All or nothing: a batch that cannot be made whole gives nothing and keeps
// the enumerator where it was.
TEST(AutomationCollection, NextOutOfMemoryKeepsThePosition) {
  auto collection = MakeCollection(4);
  seam::Sweep("Next", [&](seam::Injection& fault) {
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(S_OK, collection->get__NewEnum(unknown.Receive()));
    ComPtr<IEnumVARIANT> items;
    ASSERT_EQ(S_OK, QueryInto(unknown.Get(), IID_IEnumVARIANT, &items));
    ASSERT_EQ(S_OK, items->Skip(1));
    VARIANT batch[3];
    for (VARIANT& v : batch) VariantInit(&v);
    ULONG fetched = 99;
    fault.Arm();
    const HRESULT hr = items->Next(3, batch, &fetched);
    if (fault.Disarm()) {
      EXPECT_EQ(E_OUTOFMEMORY, hr);
      EXPECT_EQ(0u, fetched);
      for (const VARIANT& v : batch) EXPECT_EQ(VT_EMPTY, v.vt);
    } else {
      ASSERT_EQ(S_OK, hr);
      for (ULONG i = 0; i < fetched; ++i) VariantClear(&batch[i]);
      ASSERT_EQ(S_OK, items->Reset());
      ASSERT_EQ(S_OK, items->Skip(1));
    }
    // Where it was: the next name is still the second.
    ASSERT_EQ(S_OK, items->Next(1, batch, nullptr));
    EXPECT_STREQ(L"n1", batch[0].bstrVal);
    VariantClear(&batch[0]);
  });
}

TEST(AutomationCollection, EnumeratorAndCloneOutOfMemory) {
  auto collection = MakeCollection(2);
  seam::Sweep("_NewEnum and Clone", [&](seam::Injection& fault) {
    ComPtr<IUnknown> unknown;
    fault.Arm();
    HRESULT hr = collection->get__NewEnum(unknown.Receive());
    const bool first = fault.Disarm();
    if (first) {
      EXPECT_EQ(E_OUTOFMEMORY, hr);
      EXPECT_FALSE(unknown);
      return;
    }
    ASSERT_EQ(S_OK, hr);
    ComPtr<IEnumVARIANT> items, copy;
    ASSERT_EQ(S_OK, QueryInto(unknown.Get(), IID_IEnumVARIANT, &items));
    fault.Arm();
    hr = items->Clone(copy.Receive());
    if (fault.Disarm()) {
      EXPECT_EQ(E_OUTOFMEMORY, hr);
      EXPECT_FALSE(copy);
    } else {
      EXPECT_EQ(S_OK, hr);
    }
  });
}

// The snapshot's objects hold the module while they live.
TEST(AutomationCollection, ObjectsHoldTheModule) {
  const LONG before = g_module.GetLockCount();
  {
    auto collection = MakeCollection(1);
    ComPtr<IUnknown> items;
    ASSERT_EQ(S_OK, collection->get__NewEnum(items.Receive()));
    EXPECT_EQ(before + 2, g_module.GetLockCount());
  }
  EXPECT_EQ(before, g_module.GetLockCount());
}

}  // namespace
