#pragma once
// FakeCallback: a client's ITavCallback that records every OnResult, on
// whichever thread it comes (status, the data's type and text, userDef,
// reserved, the thread), then runs an optional hook outside its lock, so
// that the hook may release objects whose release calls back again.
//
// On a test's stack it never deletes itself, and Refs() tells whether anyone
// kept or dropped a reference; made by Make it lives on the heap until its
// last reference goes, for a peer in another apartment or process that may
// let go after the test's scope. Apartment-bound, it belongs to the apartment
// that made it; agile, it aggregates the free-threaded marshaler and is
// called directly on any thread.
//
//   FakeCallback callback;
//   TavInParams rip = callback.Request(Async, 42);  // riid names ITavCallback
//   ... the request is answered ...
//   callback.WaitForCalls(1, kWaitMs) && callback.Results()[0].status == S_OK
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "com/ComPtr.h"
#include "com/ScopedHandle.h"
#include "com/SrwLock.h"
#include "kelvane.h"
#include "tests/support/FakeUnknown.h"

struct CallbackResult {
  HRESULT status;
  VARTYPE vt;
  std::wstring text;  // a VT_BSTR's string, its whole length; L"<null>" for a null one
  unsigned long userDef;
  unsigned long reserved;
  DWORD thread;  // the thread that called OnResult
};

enum class FakeMarshaling { kApartmentBound, kAgile };
// How a wait passes its time: pumping serves calls into an STA meanwhile
// (the answer itself, when it comes through a proxy); blocked serves none.
enum class FakeWait { kPumping, kBlocked };

class FakeCallback : public FakeUnknown<ITavCallback, IID_ITavCallback> {
 public:
  explicit FakeCallback(FakeMarshaling marshaling = FakeMarshaling::kApartmentBound)
      : answered_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
        released_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    if (marshaling == FakeMarshaling::kAgile)
      CoCreateFreeThreadedMarshaler(static_cast<ITavCallback*>(this), marshaler_.Receive());
  }
  static ComPtr<FakeCallback> Make(FakeMarshaling marshaling = FakeMarshaling::kApartmentBound) {
    ComPtr<FakeCallback> callback;
    callback.Attach(new OnHeap<FakeCallback>(marshaling));
    return callback;
  }

  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    InterlockedIncrement(&queries_);
    if (ppv && marshaler_ && InlineIsEqualGUID(iid, IID_IMarshal)) return marshaler_->QueryInterface(iid, ppv);
    return FakeUnknown::QueryInterface(iid, ppv);
  }
  STDMETHOD_(ULONG, Release)() override {
    const ULONG refs = FakeUnknown::Release();
    // The maker's reference is left, so the object is still there.
    if (refs == 1) SetEvent(released_.Get());
    return refs;
  }
  STDMETHOD(OnResult)(TavOutParams* result) override {
    CallbackResult r{result->status, result->data.vt, L"", result->userDef, result->reserved,
                     GetCurrentThreadId()};
    if (result->data.vt == VT_BSTR) {
      const BSTR text = result->data.bstrVal;
      r.text = text ? std::wstring(text, SysStringLen(text)) : L"<null>";
    }
    {
      ExclusiveLock hold(lock_);
      results_.push_back(std::move(r));
    }
    if (hook) hook();
    InterlockedIncrement(&finished_);
    SetEvent(answered_.Get());
    return onResultReturns;
  }

  // A request naming this callback through ITavCallback's identifier.
  TavInParams Request(TavCallType callType = Sync, unsigned long userDef = 0) {
    return TavInParams{const_cast<GUID*>(&IID_ITavCallback), static_cast<ITavCallback*>(this),
                       callType, 0, userDef, 0, 0};
  }

  int Calls() const {
    SharedLock hold(lock_);
    return static_cast<int>(results_.size());
  }
  // A copy: more calls may come on other threads while the test reads it.
  std::vector<CallbackResult> Results() const {
    SharedLock hold(lock_);
    return results_;
  }
  // The latest call; before any, a record that matches no answer.
  CallbackResult Last() const {
    SharedLock hold(lock_);
    if (results_.empty()) return CallbackResult{E_UNEXPECTED, VT_EMPTY, L"<no call>", 0, 0, 0};
    return results_.back();
  }
  int Queries() const { return static_cast<int>(InterlockedCompareExchange(&queries_, 0, 0)); }

  // Until `count` calls in all have come and their hooks are done; false
  // when `ms` pass first.
  bool WaitForCalls(int count, DWORD ms, FakeWait how = FakeWait::kPumping) const {
    return WaitUntil([&] { return InterlockedCompareExchange(&finished_, 0, 0) >= count; },
                     answered_.Get(), ms, how);
  }
  // Until the maker's reference is the only one left: the peer that was
  // answered has released its own. From another apartment that release is
  // one more call into this one; under Wine, an STA that is left before it
  // is served loses it, and the peer's release then waits for ever.
  bool WaitForSoleReference(DWORD ms) const {
    return WaitUntil([&] { return Refs() == 1; }, released_.Get(), ms, FakeWait::kPumping);
  }

  HRESULT onResultReturns = S_OK;  // what OnResult answers (it must not matter)
  // Runs after each call is recorded, outside the lock.
  std::function<void()> hook;

 private:
  template <class Done>
  static bool WaitUntil(Done done, HANDLE signal, DWORD ms, FakeWait how) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    while (!done()) {
      const ULONGLONG now = GetTickCount64();
      if (now >= deadline) return false;
      const DWORD left = static_cast<DWORD>(deadline - now);
      if (how == FakeWait::kPumping) {
        DWORD index = 0;
        CoWaitForMultipleHandles(0, left, 1, &signal, &index);
      } else {
        WaitForSingleObject(signal, left);
      }
    }
    return true;
  }

  mutable SrwLock lock_;
  std::vector<CallbackResult> results_;
  mutable volatile LONG queries_ = 0;
  mutable volatile LONG finished_ = 0;  // calls whose hook is done
  ComPtr<IUnknown> marshaler_;
  ScopedHandle answered_;  // set after every call
  ScopedHandle released_;  // set when the references fall to one
};
