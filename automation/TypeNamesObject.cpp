/*
 * Serves a fixed list of names to script clients by index, through an enumerator or as a copied
 * array. Create swaps the caller's names into a new object, and get_Item and ToArray hand out
 * fresh string copies, so those results outlive the collection. Both, like get__NewEnum, clear
 * their result before any work that can fail. Failures after the pointer checks are raised as
 * ITypeNames errors with a text; for a refused index RefuseIndex words it.
 */
#include "automation/TypeNamesObject.h"

#include <cmath>

#include "automation/NameEnum.h"
#include "automation/Raise.h"
#include "automation/VariantKind.h"
#include "com/ScopedVariant.h"
#include "com/WideText.h"

namespace {

// A SAFEARRAY that is destroyed unless handed over.
class OwnedArray {
 public:
  explicit OwnedArray(SAFEARRAY* array) : m_array(array) {}
  ~OwnedArray() {
    if (m_array) SafeArrayDestroy(m_array);
  }
  OwnedArray(const OwnedArray&) = delete;
  OwnedArray& operator=(const OwnedArray&) = delete;
  SAFEARRAY* Get() const { return m_array; }
  // After this the destructor does nothing, and the caller must destroy the array or pass it on.
  SAFEARRAY* Release() {
    SAFEARRAY* array = m_array;
    m_array = nullptr;
    return array;
  }

 private:
  SAFEARRAY* m_array;
};

}  // namespace

HRESULT CTypeNames::Create(NameList* names, ITypeNames** collection) {
  *collection = nullptr;
  CComObject<CTypeNames>* object = nullptr;
  HRESULT hr = CComObject<CTypeNames>::CreateInstance(&object);
  if (hr != S_OK) return CreationFailure(hr);
  // The list's contents move: swap the empty one in.
  object->m_names.Swap(names);
  // This reference is the one the caller receives and must release.
  object->AddRef();
  *collection = object;
  return S_OK;
}

STDMETHODIMP CTypeNames::get_Count(long* count) {
  if (!count) return E_POINTER;
  *count = static_cast<long>(m_names.Count());
  return S_OK;
}

// The text joins the given value with what is allowed: for index 7 in a list of three, "Item:
// index 7 is out of range; allowed are 0 to 2."
HRESULT CTypeNames::RefuseIndex(HRESULT hr, const wchar_t* given) {
  WideText text;
  text.Append(L"Item: ").Append(given);
  if (hr == DISP_E_BADINDEX) {
    text.Append(L" is out of range; ");
    // An empty collection has no last index to name, so it gets its own wording.
    if (m_names.Count() == 0)
      text.Append(L"the collection is empty.");
    else
      text.Append(L"allowed are 0 to ").AppendDecimal(m_names.Count() - 1).Append(L".");
  } else {
    text.Append(L" cannot be an index; an index is a number from 0 to Count - 1.");
  }
  return Raise(IID_ITypeNames, hr, text.Get());
}

STDMETHODIMP CTypeNames::get_Item(VARIANT index, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  const VARIANT& value = Dereferenced(index);
  // The common case first: a Long index in range, as loops pass it.
  if (value.vt == VT_I4 && value.lVal >= 0 && static_cast<ULONG>(value.lVal) < m_names.Count()) {
    const BSTR found = m_names.At(static_cast<ULONG>(value.lVal));
    *name = SysAllocStringLen(found, SysStringLen(found));
    return *name ? S_OK : Raise(IID_ITypeNames, E_OUTOFMEMORY, L"Item: out of memory.");
  }
  // Checked before the conversion below, which would also turn the string "1" or a Boolean into a
  // number.
  if (!IsNumber(value)) {
    WideText given;
    given.Append(VariantKindName(value));
    return RefuseIndex(DISP_E_TYPEMISMATCH, given.Get());
  }
  // As a double first, so that no size of number wraps into range.
  ScopedVariant real;
  HRESULT hr = VariantChangeType(real.Receive(), const_cast<VARIANT*>(&value), 0, VT_R8);
  const double position = SUCCEEDED(hr) ? real.Get().dblVal : -1.0;
  // Written as a negated comparison so that NaN is refused too. The floor test refuses 1.5, while
  // 2.0 passes as index 2.
  if (FAILED(hr) || !(position >= 0.0) || position >= static_cast<double>(m_names.Count()) ||
      position != std::floor(position)) {
    WideText given;
    given.Append(L"index ");
    AppendNumber(&given, value);
    return RefuseIndex(DISP_E_BADINDEX, given.Get());
  }
  const BSTR found = m_names.At(static_cast<ULONG>(position));
  *name = SysAllocStringLen(found, SysStringLen(found));
  return *name ? S_OK : Raise(IID_ITypeNames, E_OUTOFMEMORY, L"Item: out of memory.");
}

STDMETHODIMP CTypeNames::get__NewEnum(IUnknown** enumerator) {
  if (!enumerator) return E_POINTER;
  *enumerator = nullptr;
  IEnumVARIANT* made = nullptr;
  const HRESULT hr = CNameEnum::Create(this, 0, &made);
  if (FAILED(hr)) return Raise(IID_ITypeNames, hr, L"_NewEnum: out of memory.");
  *enumerator = made;
  return S_OK;
}

STDMETHODIMP CTypeNames::ToArray(VARIANT* names) {
  if (!names) return E_POINTER;
  // The caller's VARIANT is taken as uninitialised, so it is not cleared; on failure it stays
  // Empty.
  VariantInit(names);
  const ULONG count = m_names.Count();
  // The new elements start zeroed, which is VT_EMPTY; with no names this is a valid array of
  // length 0.
  OwnedArray array(SafeArrayCreateVector(VT_VARIANT, 0, count));
  if (!array.Get()) return Raise(IID_ITypeNames, E_OUTOFMEMORY, L"ToArray: out of memory.");
  VARIANT* items = nullptr;
  HRESULT hr = SafeArrayAccessData(array.Get(), reinterpret_cast<void**>(&items));
  if (FAILED(hr)) return Raise(IID_ITypeNames, hr, L"ToArray: the array cannot be filled.");
  ULONG i = 0;
  for (; i < count; ++i) {
    const BSTR name = m_names.At(i);
    items[i].bstrVal = SysAllocStringLen(name, SysStringLen(name));
    if (!items[i].bstrVal) break;
    // The type is set only once the string exists, so a failed element stays VT_EMPTY with nothing
    // to free.
    items[i].vt = VT_BSTR;
  }
  // What was made goes at once, before the array.
  if (i < count) {
    for (ULONG j = 0; j < i; ++j) VariantClear(&items[j]);
  }
  // Must come before the array is destroyed or handed over: SafeArrayDestroy refuses an array that
  // is still locked.
  SafeArrayUnaccessData(array.Get());
  if (i < count) return Raise(IID_ITypeNames, E_OUTOFMEMORY, L"ToArray: out of memory.");
  names->vt = VT_ARRAY | VT_VARIANT;
  // Ownership passes to the caller's VARIANT here; on the error returns above, OwnedArray destroys
  // the array.
  names->parray = array.Release();
  return S_OK;
}

STDMETHODIMP CTypeNames::InterfaceSupportsErrorInfo(REFIID iid) {
  return InlineIsEqualGUID(iid, IID_ITypeNames) ? S_OK : S_FALSE;
}
