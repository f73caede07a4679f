#pragma once
// CComCoClass ties a class to its CLSID and supplies the creation function
// that the class object calls: standalone without an outer unknown, as the
// inner object of an aggregate with one.
#include "com/ComAggObject.h"
#include "com/ComObject.h"

template <class T, const CLSID* pclsid>
class CComCoClass {
 public:
  // The class's start and stop hook in the class table; nothing to do by default.
  static void ObjectMain(bool /*starting*/) {}

  static HRESULT WINAPI CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    HRESULT hr;
    if (!outer) {
      CComObject<T>* object = nullptr;
      hr = CComObject<T>::CreateInstance(&object);
      if (hr != S_OK) return CreationFailure(hr);  // already destroyed
      hr = object->QueryInterface(riid, ppv);
      if (hr != S_OK) {
        delete object;  // never handed out: destroyed directly, not by Release
        *ppv = nullptr;
        return CreationFailure(hr);
      }
    } else {
      // An aggregate is only ever asked for its inner unknown: any other
      // interface would carry the outer object's reference and leave the
      // aggregate's own count at 0, so it could never be destroyed.
      if (!InlineIsEqualGUID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
      CComAggObject<T>* aggregate = nullptr;
      hr = CComAggObject<T>::CreateInstance(outer, &aggregate);
      if (hr != S_OK) return CreationFailure(hr);  // already destroyed
      hr = aggregate->QueryInterface(riid, ppv);
      if (hr != S_OK) {
        delete aggregate;
        *ppv = nullptr;
        return CreationFailure(hr);
      }
    }
    return hr;
  }
};
