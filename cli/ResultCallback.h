#pragma once
// The client's own ITavCallback for an asynchronous request: it keeps a copy
// of the first outcome it is given and wakes the waiting main thread. It may
// be called on any thread.
#include <windows.h>

#include "com/ComPtr.h"
#include "com/ScopedHandle.h"
#include "kelvane.h"

class ResultCallback : public ITavCallback {
 public:
  // A new callback with one reference, or null when memory or the event runs out.
  static ComPtr<ResultCallback> Create();

  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(OnResult)(TavOutParams* result) override;

  // Waits for the outcome; false when none came within `milliseconds`.
  bool Wait(DWORD milliseconds);
  // The outcome, once Wait said true: its status, and its data (owned by the callback).
  HRESULT Status() const { return m_status; }
  const VARIANT& Data() const { return m_data; }
  unsigned long UserDef() const { return m_userDef; }

 private:
  ResultCallback() { VariantInit(&m_data); }
  virtual ~ResultCallback();

  volatile LONG m_refs = 1;
  volatile LONG m_calls = 0;
  ScopedHandle m_done;
  HRESULT m_status = S_OK;
  VARIANT m_data;
  unsigned long m_userDef = 0;
};
