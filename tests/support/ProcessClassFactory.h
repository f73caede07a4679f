#pragma once
// The IUnknown of a class object registered for the process whose count is no
// test's concern: it never deletes itself, and LockServer changes nothing.
// A derived class says what CreateInstance makes.
#include <windows.h>
#include <unknwn.h>

class ProcessClassFactory : public IClassFactory {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!InlineIsEqualGUID(iid, IID_IUnknown) && !InlineIsEqualGUID(iid, IID_IClassFactory))
      return E_NOINTERFACE;
    *ppv = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return 2; }
  STDMETHOD_(ULONG, Release)() override { return 1; }
  STDMETHOD(LockServer)(BOOL) override { return S_OK; }

 protected:
  ~ProcessClassFactory() = default;
};
