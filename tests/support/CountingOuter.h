#pragma once
// An outer object for aggregation tests that decides every QueryInterface
// itself: it answers IUnknown, and ITavHelperBase only with what the test put
// in `answerHelperBase`. It counts its references and the queries that reach
// it, and never deletes itself.
#include <windows.h>
#include <unknwn.h>

#include "kelvane.h"

class CountingOuter : public IUnknown {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    ++queries;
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
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override { return --refs; }

  int queries = 0;
  ULONG refs = 1;
  IUnknown* answerHelperBase = nullptr;  // what it answers for ITavHelperBase
};
