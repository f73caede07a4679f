#pragma once
// FakeCallback: a client's ITavCallback that records every OnResult (status,
// a copy of the data, userDef, reserved). It lives on the test's stack with
// one reference of its own; Refs() tells whether anyone kept or dropped one.
//
//   FakeCallback callback;
//   TavInParams rip = callback.Request(Sync, 42);  // riid names ITavCallback
//   ... a request fails ...
//   callback.Calls() == 1, callback.Results()[0].status == E_ABORT
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "kelvane.h"
#include "tests/support/StackCallback.h"

struct CallbackResult {
  HRESULT status;
  VARTYPE vt;
  std::wstring text;  // the VT_BSTR's string, L"<null>" for a null one
  unsigned long userDef;
  unsigned long reserved;
};

class FakeCallback : public StackCallback {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override;  // counted, then answered
  STDMETHOD(OnResult)(TavOutParams* result) override;

  // A request naming this callback through ITavCallback's identifier.
  TavInParams Request(TavCallType callType = Sync, unsigned long userDef = 0);

  int Calls() const { return static_cast<int>(results_.size()); }
  const std::vector<CallbackResult>& Results() const { return results_; }
  int Queries() const { return queries_; }

  HRESULT onResultReturns = S_OK;  // what OnResult answers (it must not matter)

 private:
  int queries_ = 0;
  std::vector<CallbackResult> results_;
};
