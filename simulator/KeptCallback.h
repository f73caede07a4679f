#pragma once
// The callback of an accepted asynchronous request, kept so that the worker,
// which lives in the multithreaded apartment, may call it. A callback handed
// over from a single-threaded (or neutral) apartment is kept in the global
// interface table: the worker then calls an apartment-threaded callback
// through a proxy, on its own thread while that thread pumps messages, and
// an agile one (free-threaded marshaler) directly. A callback from the
// multithreaded apartment, or from a thread outside COM, is kept as it is.
#include <windows.h>

#include "com/ComGlobalInterface.h"
#include "com/ComPtr.h"
#include "kelvane.h"

class KeptCallback {
 public:
  // In the caller's thread. Fails when an apartment-bound callback cannot be
  // marshaled (E_NOINTERFACE: no proxy/stub for ITavCallback is registered).
  HRESULT Keep(ITavCallback* callback);
  bool Empty() const { return !m_direct && !m_table.Registered(); }
  // On the worker: the callback as the worker may call it.
  HRESULT Get(ComPtr<ITavCallback>* out) const;
  void Drop();

 private:
  ComPtr<ITavCallback> m_direct;
  ComGlobalInterface m_table;
};
