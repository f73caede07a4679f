#pragma once
// CComCoClass ties a class to its CLSID and supplies the creation function
// that the class object calls: standalone without an outer unknown, as the
// inner object of an aggregate with one.
#include <memory>

#include "com/ComAggObject.h"
#include "com/ComObject.h"
#include "com/HandOut.h"
#include "com/ReturnIfFailed.h"

template <class T, const CLSID* pclsid>
class CComCoClass {
 public:
  // The class's start and stop hook in the class table; nothing to do by default.
  static void ObjectMain(bool /*starting*/) {}

  static HRESULT WINAPI CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!outer) {
      std::unique_ptr<CComObject<T>> object;
      RETURN_IF_FAILED(MakeUnhanded(&object));
      return HandedOut(HandOut(&object, riid, ppv));
    }
    // An aggregate is only ever asked for its inner unknown: any other
    // interface would carry the outer object's reference and leave the
    // aggregate's own count at 0, so it could never be destroyed.
    if (!InlineIsEqualGUID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    std::unique_ptr<CComAggObject<T>> aggregate;
    RETURN_IF_FAILED(MakeUnhanded(&aggregate, outer));
    return HandedOut(HandOut(&aggregate, riid, ppv));
  }

 private:
  // A creation that failed fails with a failure code, whatever the query said.
  static HRESULT HandedOut(HRESULT hr) { return hr == S_OK ? S_OK : CreationFailure(hr); }
};
