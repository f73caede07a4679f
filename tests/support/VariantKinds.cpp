/*
 * Builds one set of VARIANTs, several of which borrow a string, array, inner VARIANT or counting
 * object held here, and later checks that the calls under test left these alone. The constructor
 * makes the resources before the entries that point at them. The entries are plain copies without
 * ownership, so the destructor frees just the array and the string.
 */
#include "tests/support/VariantKinds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const wchar_t kText[] = L"3\tA\t";

}  // namespace

STDMETHODIMP NonStringVariants::CountingDispatch::QueryInterface(REFIID, void** ppv) {
  *ppv = nullptr;
  // Refusing every interface means a query never adds a reference, so the count moves only through
  // AddRef and Release.
  return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) NonStringVariants::CountingDispatch::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&refs_));
}
STDMETHODIMP_(ULONG) NonStringVariants::CountingDispatch::Release() {
  // Reaching zero deletes nothing, because the object is a member of NonStringVariants; a surplus
  // Release just shows up as a count below 1.
  return static_cast<ULONG>(InterlockedDecrement(&refs_));
}

NonStringVariants::NonStringVariants() {
  text_ = SysAllocString(kText);
  // A second pointer to the same string: a callee that writes through the by-reference kind
  // changes this one, while text_ still holds the original to compare and free.
  textPointer_ = text_;
  // Two elements from index 0; only the first is filled, so the second stays a null BSTR.
  array_ = SafeArrayCreateVector(VT_BSTR, 0, 2);
  LONG at = 0;
  if (array_) SafeArrayPutElement(array_, &at, text_);  // the array keeps a copy
  VariantInit(&inner_);
  // Borrows text_, so inner_ must not be passed to VariantClear, which would free the string that
  // the destructor frees.
  inner_.vt = VT_BSTR;
  inner_.bstrVal = text_;

  auto add = [&](const char* name, VARTYPE vt, auto set) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    set(v);
    kinds_.push_back({name, v});
  };
  add("VT_EMPTY", VT_EMPTY, [](VARIANT&) {});
  add("VT_NULL", VT_NULL, [](VARIANT&) {});
  add("VT_I4", VT_I4, [](VARIANT& v) { v.lVal = 5; });
  add("VT_R8", VT_R8, [](VARIANT& v) { v.dblVal = 7.0; });
  add("VT_BOOL", VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; });
  add("VT_BSTR|VT_BYREF", VT_BSTR | VT_BYREF, [this](VARIANT& v) { v.pbstrVal = &textPointer_; });
  add("VT_ARRAY|VT_BSTR", VT_ARRAY | VT_BSTR, [this](VARIANT& v) { v.parray = array_; });
  // Stored without AddRef here and in the next entry, so the count stays at its initial 1.
  add("VT_DISPATCH", VT_DISPATCH, [this](VARIANT& v) { v.pdispVal = &dispatch_; });
  add("VT_UNKNOWN", VT_UNKNOWN, [this](VARIANT& v) { v.punkVal = &dispatch_; });
  add("VT_VARIANT|VT_BYREF", VT_VARIANT | VT_BYREF, [this](VARIANT& v) { v.pvarVal = &inner_; });
}

NonStringVariants::~NonStringVariants() {
  if (array_) SafeArrayDestroy(array_);
  SysFreeString(text_);
}

std::vector<NonStringVariants::Kind> NonStringVariants::KindsThatOwnNothing() const {
  std::vector<Kind> kinds;
  for (const Kind& kind : kinds_) {
    const VARTYPE vt = kind.value.vt;
    // VariantClear on these three would destroy the array or release the object; by-reference
    // kinds merely lose their pointer. Of the ten kinds, seven remain.
    if (vt != (VT_ARRAY | VT_BSTR) && vt != VT_DISPATCH && vt != VT_UNKNOWN) kinds.push_back(kind);
  }
  return kinds;
}

void NonStringVariants::ExpectUntouched() const {
  EXPECT_EQ(std::wstring(kText), std::wstring(text_)) << "the text";
  EXPECT_EQ(text_, textPointer_) << "the by-reference string";
  ASSERT_TRUE(array_);
  BSTR* elements = nullptr;
  ASSERT_EQ(S_OK, SafeArrayAccessData(array_, reinterpret_cast<void**>(&elements)));
  EXPECT_EQ(std::wstring(kText), std::wstring(elements[0])) << "the array's element";
  EXPECT_EQ(S_OK, SafeArrayUnaccessData(array_));
  // A reference kept by the callee would give 2, one released too often 0.
  EXPECT_EQ(1, dispatch_.Refs()) << "the dispatch object's references";
}
