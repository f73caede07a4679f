#pragma once
// A client's ITavCallback on the heap, as a COM object of its own: it counts
// its references, records on which thread and with what each answer came,
// and signals an event. Made agile (with the free-threaded marshaler), it may
// be called on any thread; otherwise it belongs to the apartment that made it.
#include <windows.h>
#include <objbase.h>

#include <string>

#include "com/ComPtr.h"
#include "com/ScopedHandle.h"
#include "kelvane.h"

class RecordingCallback : public ITavCallback {
 public:
  static ComPtr<RecordingCallback> Make(bool agile) {
    ComPtr<RecordingCallback> callback;
    callback.Attach(new RecordingCallback());
    if (agile) {
      CoCreateFreeThreadedMarshaler(static_cast<ITavCallback*>(callback.Get()),
                                    callback->m_marshaler.Receive());
    }
    return callback;
  }

  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (InlineIsEqualGUID(iid, IID_IUnknown) || InlineIsEqualGUID(iid, IID_ITavCallback)) {
      *ppv = static_cast<ITavCallback*>(this);
      AddRef();
      return S_OK;
    }
    if (m_marshaler && InlineIsEqualGUID(iid, IID_IMarshal)) {
      return m_marshaler->QueryInterface(iid, ppv);
    }
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
  STDMETHOD_(ULONG, Release)() override {
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 1) SetEvent(m_released.Get());
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
  }
  STDMETHOD(OnResult)(TavOutParams* result) override {
    m_thread = GetCurrentThreadId();
    m_status = result->status;
    m_data = result->data.vt == VT_BSTR && result->data.bstrVal ? result->data.bstrVal : L"<none>";
    m_userDef = result->userDef;
    InterlockedIncrement(&m_calls);
    SetEvent(m_done.Get());
    return S_OK;
  }

  // Waits for an answer; pumping, it also serves calls into an STA.
  bool WaitPumping(DWORD ms) const {
    DWORD index = 0;
    HANDLE handles[] = {m_done.Get()};
    return CoWaitForMultipleHandles(0, ms, 1, handles, &index) == S_OK;
  }
  bool WaitBlocked(DWORD ms) const { return WaitForSingleObject(m_done.Get(), ms) == WAIT_OBJECT_0; }

  // Waits, pumping, until the caller's reference is the only one left: the
  // peer that was answered has released its proxy. That release is one more
  // call into this apartment; under Wine, an STA that is left before it is
  // served loses it, and the peer's release then waits for ever.
  bool WaitSoleReferencePumping(DWORD ms) const {
    const ULONGLONG deadline = GetTickCount64() + ms;
    while (InterlockedCompareExchange(const_cast<volatile LONG*>(&m_refs), 0, 0) != 1) {
      const ULONGLONG now = GetTickCount64();
      if (now >= deadline) return false;
      DWORD index = 0;
      HANDLE handles[] = {m_released.Get()};
      CoWaitForMultipleHandles(0, static_cast<DWORD>(deadline - now), 1, handles, &index);
    }
    return true;
  }

  DWORD thread() const { return m_thread; }
  HRESULT status() const { return m_status; }
  const std::wstring& data() const { return m_data; }
  unsigned long userDef() const { return m_userDef; }
  LONG calls() const { return m_calls; }

 private:
  RecordingCallback()
      : m_done(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
        m_released(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  virtual ~RecordingCallback() = default;

  volatile LONG m_refs = 1;
  volatile LONG m_calls = 0;
  ComPtr<IUnknown> m_marshaler;
  ScopedHandle m_done;
  ScopedHandle m_released;  // set when the references fall to one
  DWORD m_thread = 0;
  HRESULT m_status = E_UNEXPECTED;
  std::wstring m_data;
  unsigned long m_userDef = 0;
};

// The call parameters of an asynchronous request answered to `callback`.
inline TavInParams AsyncTo(ITavCallback* callback, unsigned long userDef) {
  TavInParams rip = {};
  rip.riid = const_cast<GUID*>(&IID_ITavCallback);
  rip.pCallback = callback;
  rip.callType = Async;
  rip.userDef = userDef;
  return rip;
}
