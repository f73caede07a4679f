/*
 * Lets the tests set up and inspect state through the component's own interfaces. Traces are
 * written through ITavHelperBase, so a sweep can read one first and put it back after a run.
 * Enumerators are built directly from a name array, and their stored strings are read through
 * ITavEnumInternal, which leaves the reading position alone.
 */
#include "tests/reliability/Reliability.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <new>

#include "domain/Kelvane.h"
#include "enumerator/TypeNameEnum.h"

namespace rel {

std::wstring Show(const Trace& trace) { return trace ? L"\"" + *trace + L"\"" : L"<null>"; }

void SetTrace(IUnknown* object, const std::wstring& text) {
  ComPtr<ITavHelperBase> helper;
  ASSERT_EQ(S_OK, object->QueryInterface(IID_ITavHelperBase, helper.ReceiveVoid()));
  ScopedBstr value = MakeBstr(text);
  // The VARIANT only borrows the string: value keeps ownership, so v must not be cleared.
  VARIANT v = LentBstr(value.Get());
  ASSERT_EQ(S_OK, helper->SetLastErrorInfo(&v));
}

void PutTrace(IUnknown* object, const Trace& trace) {
  if (trace) {
    SetTrace(object, *trace);
    return;
  }
  ComPtr<ITavHelperBase> helper;
  ASSERT_EQ(S_OK, object->QueryInterface(IID_ITavHelperBase, helper.ReceiveVoid()));
  // A null BSTR restores the state without text, which Trace keeps apart from an empty string.
  VARIANT none = LentBstr(nullptr);
  ASSERT_EQ(S_OK, helper->SetLastErrorInfo(&none));
}

std::wstring PackNames(const Names& names) {
  std::wstring packed;
  for (const std::wstring& name : names) {
    packed += name;
    // The last name gets its TAB too, so {"A", ""} packs to "A\t\t" and the empty name still
    // counts.
    packed += L'\t';
  }
  return packed;
}

Names NumberedNames(size_t count) {
  Names names;
  names.reserve(count);
  wchar_t text[32];
  for (size_t i = 0; i < count; ++i) {
    // Four digits are a minimum: 7 gives Type0007, 10000 gives Type10000, so text order matches
    // number order only up to 9999.
    std::swprintf(text, 32, L"Type%04u", static_cast<unsigned>(i));
    names.push_back(text);
  }
  return names;
}

ComPtr<IEnumTypeNames> EnumOver(const Names& names) {
  ComPtr<IEnumTypeNames> result;
  TypeNameEnumObject* object = nullptr;
  EXPECT_EQ(S_OK, TypeNameEnumObject::CreateInstance(&object));
  BSTR* items = object ? new (std::nothrow) BSTR[names.size()] : nullptr;
  if (!items) {
    delete object;
    ADD_FAILURE() << "no enumerator";
    return result;
  }
  // Release hands each string over to the array, which the object then adopts.
  for (size_t i = 0; i < names.size(); ++i) items[i] = MakeBstr(names[i]).Release();
  object->AdoptItems(items, items + names.size(), nullptr);
  EXPECT_EQ(S_OK, object->QueryInterface(IID_IEnumTypeNames, result.ReceiveVoid()));
  return result;
}

std::vector<BSTR> StoredPointers(IEnumTypeNames* e) {
  ComPtr<ITavEnumInternal> internal;
  EXPECT_EQ(S_OK, e->QueryInterface(IID_ITavEnumInternal, internal.ReceiveVoid()));
  if (!internal) return {};
  ULONG count = 0;
  BSTR* first = nullptr;
  EXPECT_EQ(S_OK, internal->GetItems(&count, &first));
  // Copies the pointers, not the strings: callers must not free them or use them after the
  // enumerator is gone.
  return std::vector<BSTR>(first, first + count);
}

Names StoredNames(IEnumTypeNames* e) {
  Names names;
  // The BSTR's own length keeps embedded nulls.
  for (BSTR b : StoredPointers(e)) names.emplace_back(b, SysStringLen(b));
  return names;
}

}  // namespace rel
