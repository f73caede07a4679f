#pragma once
// One interface registered in the process's global interface table, so that
// any apartment of the process can get it back in the form that apartment
// may call: a proxy to an apartment-threaded object, the object itself when
// it is agile (free-threaded marshaler) or lives in the caller's apartment.
// The registration is revoked by the destructor, from whatever thread.
#include <windows.h>
#include <objbase.h>

#include "com/ComPtr.h"

class ComGlobalInterface {
 public:
  ComGlobalInterface() = default;
  ~ComGlobalInterface() { Revoke(); }
  ComGlobalInterface(const ComGlobalInterface&) = delete;
  ComGlobalInterface& operator=(const ComGlobalInterface&) = delete;

  // Registers `object` as `iid`; must be called in the object's apartment.
  HRESULT Register(IUnknown* object, REFIID iid) {
    Revoke();
    HRESULT hr = Table(&m_table);
    if (FAILED(hr)) return hr;
    hr = m_table->RegisterInterfaceInGlobal(object, iid, &m_cookie);
    if (FAILED(hr)) m_cookie = 0;
    return hr;
  }

  // The interface for the calling thread's apartment.
  template <class T>
  HRESULT Get(REFIID iid, ComPtr<T>* out) const {
    if (!m_cookie) return E_UNEXPECTED;
    return m_table->GetInterfaceFromGlobal(m_cookie, iid, out->ReceiveVoid());
  }

  bool Registered() const { return m_cookie != 0; }

  void Revoke() {
    if (m_cookie) m_table->RevokeInterfaceFromGlobal(m_cookie);
    m_cookie = 0;
    m_table.Reset();
  }

 private:
  static HRESULT Table(ComPtr<IGlobalInterfaceTable>* out) {
    return CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                            IID_IGlobalInterfaceTable, out->ReceiveVoid());
  }

  ComPtr<IGlobalInterfaceTable> m_table;
  DWORD m_cookie = 0;
};
