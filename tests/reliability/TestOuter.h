#pragma once
// An outer object for aggregation tests: it answers IUnknown itself and hands
// every other request to the inner unknown it is given, and it counts its own
// references without ever deleting itself.
#include <windows.h>
#include <unknwn.h>

namespace rel {

class TestOuter : public IUnknown {
 public:
  void SetInner(IUnknown* inner) { inner_ = inner; }
  LONG Refs() const { return refs_; }

  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (InlineIsEqualGUID(iid, IID_IUnknown)) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return inner_ ? inner_->QueryInterface(iid, ppv) : E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(InterlockedDecrement(&refs_)); }

 private:
  volatile LONG refs_ = 1;
  IUnknown* inner_ = nullptr;
};

}  // namespace rel
