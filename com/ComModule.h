#pragma once
// The module record: one per loaded module. Its lock count tells the host
// whether anything that the module gave out is still in use.
#include <windows.h>

class CComModule {
 public:
  // Interlocked; nothing guards against an unmatched Unlock taking the count
  // below zero: that mirrors the host's contract, where an extra
  // LockServer(FALSE) is the client's bug, and DllCanUnloadNow then simply
  // keeps the module loaded.
  LONG Lock() { return InterlockedIncrement(&m_lockCount); }
  LONG Unlock() { return InterlockedDecrement(&m_lockCount); }
  LONG GetLockCount() const { return m_lockCount; }

 private:
  volatile LONG m_lockCount = 0;
};

// The process's current module.
extern CComModule _Module;
