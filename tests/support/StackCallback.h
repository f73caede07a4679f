#pragma once
// The IUnknown of a client's ITavCallback that lives on the test's stack: it
// answers IUnknown and ITavCallback, counts its references from any thread,
// and never deletes itself. It starts with one reference of its own, so
// Refs() is 1 unless someone kept or dropped one.
#include <windows.h>

#include "kelvane.h"

class StackCallback : public ITavCallback {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!InlineIsEqualGUID(iid, IID_IUnknown) && !InlineIsEqualGUID(iid, IID_ITavCallback))
      return E_NOINTERFACE;
    *ppv = static_cast<ITavCallback*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(InterlockedDecrement(&refs_)); }

  LONG Refs() const { return refs_; }

 private:
  volatile LONG refs_ = 1;
};
