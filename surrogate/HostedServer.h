#pragma once
// The in-process server that the surrogate hosts: the DLL registered as the
// class's InprocServer32, loaded by the surrogate itself, so that it can ask
// the DLL's own unload test whether any object or lock is left.
#include <windows.h>
#include <unknwn.h>

#include "com/ScopedModule.h"

class HostedServer {
 public:
  // Loads the class's server; the failure if it is not registered or loads
  // without the two exports.
  HRESULT Load(REFCLSID clsid);
  HRESULT GetClassObject(REFIID iid, void** ppv) const;
  // The DLL's DllCanUnloadNow: true when it holds no object and no lock.
  bool Idle() const;

 private:
  typedef HRESULT(STDAPICALLTYPE* GetClassObjectFn)(REFCLSID, REFIID, void**);
  typedef HRESULT(STDAPICALLTYPE* CanUnloadNowFn)();

  CLSID m_clsid = {};
  ScopedModule m_module;
  GetClassObjectFn m_getClassObject = nullptr;
  CanUnloadNowFn m_canUnloadNow = nullptr;
};
