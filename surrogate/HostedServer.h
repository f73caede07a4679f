#pragma once
// The in-process server that the surrogate hosts: the DLL registered as the
// class's InprocServer32, loaded by the surrogate itself, so that it can ask
// the unload test of that DLL, and of every server loaded for it, whether
// anything is left.
#include <windows.h>
#include <unknwn.h>

#include "com/ScopedModule.h"

class HostedServer {
 public:
  // Loads the class's server; the failure if it is not registered or loads
  // without the two exports.
  HRESULT Load(REFCLSID clsid);
  HRESULT GetClassObject(REFIID iid, void** ppv) const;
  // True when the DLL, and every other server loaded in the process (those
  // that it created objects of), hold no object, lock or queued work.
  bool Idle() const;

 private:
  typedef HRESULT(STDAPICALLTYPE* GetClassObjectFn)(REFCLSID, REFIID, void**);

  CLSID m_clsid = {};
  ScopedModule m_module;
  GetClassObjectFn m_getClassObject = nullptr;
};
