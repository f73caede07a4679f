#pragma once
// A client's ITavCallback that may be called on any thread: it records every
// OnResult under a lock and then runs an optional hook, outside the lock, so
// that the hook may release objects whose release calls back again.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "kelvane.h"
#include "tests/support/StackCallback.h"

struct Delivery {
  HRESULT status;
  VARTYPE vt;
  std::wstring text;
  unsigned long userDef;
  unsigned long reserved;
  DWORD thread;
};

class RecordingCallback : public StackCallback {
 public:
  STDMETHOD(OnResult)(TavOutParams* result) override {
    Delivery d{result->status, result->data.vt, L"", result->userDef, result->reserved,
               GetCurrentThreadId()};
    if (result->data.vt == VT_BSTR && result->data.bstrVal) d.text = result->data.bstrVal;
    AcquireSRWLockExclusive(&lock_);
    deliveries_.push_back(d);
    ReleaseSRWLockExclusive(&lock_);
    if (hook) hook();
    return E_FAIL;  // what a callback answers changes nothing
  }

  TavInParams Request(unsigned long userDef) {
    TavInParams rip = {};
    rip.riid = const_cast<GUID*>(&IID_ITavCallback);
    rip.pCallback = this;
    rip.callType = Async;
    rip.userDef = userDef;
    return rip;
  }
  std::vector<Delivery> Deliveries() {
    AcquireSRWLockShared(&lock_);
    std::vector<Delivery> copy = deliveries_;
    ReleaseSRWLockShared(&lock_);
    return copy;
  }

  std::function<void()> hook;

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
  std::vector<Delivery> deliveries_;
};
