#pragma once
// An outer object for aggregation tests. It answers IUnknown itself, and
// ITavHelperBase with what the test put in `answerHelperBase`; every other
// request goes to the inner unknown given by SetInner, or is refused when
// there is none. It counts its references and the queries that reach it, on
// one thread, and never deletes itself.
#include <windows.h>
#include <unknwn.h>

#include "kelvane.h"

class CountingOuter : public IUnknown {
 public:
  void SetInner(IUnknown* inner) { inner_ = inner; }

  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    ++queries;
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (InlineIsEqualGUID(iid, IID_IUnknown)) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    if (InlineIsEqualGUID(iid, IID_ITavHelperBase) && answerHelperBase) {
      *ppv = answerHelperBase;
      answerHelperBase->AddRef();
      return S_OK;
    }
    return inner_ ? inner_->QueryInterface(iid, ppv) : E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override { return --refs; }

  int queries = 0;
  ULONG refs = 1;
  IUnknown* answerHelperBase = nullptr;  // what it answers for ITavHelperBase

 private:
  IUnknown* inner_ = nullptr;
};
