#pragma once
// The module record: one per loaded module. Its lock count tells the host
// whether anything that the module gave out is still in use; its class table
// makes, caches and registers the module's creatable classes.
#include <windows.h>

#include <cstddef>

#include "com/ComClassTable.h"
#include "com/ComRegistryScript.h"
#include "com/CriticalSection.h"

class CComModule {
 public:
  CComModule() = default;
  CComModule(const CComModule&) = delete;
  CComModule& operator=(const CComModule&) = delete;

  // Interlocked; nothing guards against an unmatched Unlock taking the count
  // below zero: that mirrors the host's contract, where an extra
  // LockServer(FALSE) is the client's bug, and DllCanUnloadNow then simply
  // keeps the module loaded.
  LONG Lock() { return InterlockedIncrement(&m_lockCount); }
  LONG Unlock() { return InterlockedDecrement(&m_lockCount); }
  LONG GetLockCount() const { return m_lockCount; }

  // Start-up: keeps the class table, the module handle and the type
  // library's identifier, makes the class-table lock and calls each entry's
  // start hook. E_OUTOFMEMORY when the lock cannot be made; class objects
  // then cannot be made either (GetClassObject says E_OUTOFMEMORY). A module
  // without a type library (`hasTypeLib` false) registers none.
  HRESULT Init(ComClassEntry* entries, size_t count, HINSTANCE instance, const GUID* libid,
               bool hasTypeLib = true);
  template <size_t N>
  HRESULT Init(ComClassEntry (&entries)[N], HINSTANCE instance, const GUID* libid,
               bool hasTypeLib = true) {
    return Init(entries, N, instance, libid, hasTypeLib);
  }
  // Shut-down: each entry's cached class object is released and its stop
  // hook called, then the class-table lock is deleted.
  void Term();

  // The class object of `clsid`, made once under the class-table lock and
  // kept until shut-down; QueryInterface for `riid` runs outside the lock.
  HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv);

  // Each class's registry script and then its categories, then the type
  // library (if the module has one); the first failure is returned at once,
  // nothing is undone.
  HRESULT RegisterServer();
  // Each class's categories and then its registry script, then the type
  // library, stopping in the same way.
  HRESULT UnregisterServer();

  // Runs the module's REGISTRY resource `id` with %MODULE% standing for the
  // module's full path, and the caller's own replacements.
  HRESULT UpdateRegistryFromResource(UINT id, bool doRegister, const RegistryReplacement* extra,
                                     size_t extraCount);

  // Per-user registration mode: off unless the module's own code turns it on.
  void SetPerUserRegistration(bool on) { m_perUser = on; }
  bool GetPerUserRegistration() const { return m_perUser; }

  HINSTANCE GetModuleInstance() const { return m_instance; }
  const GUID& GetTypeLibId() const { return m_libid; }

 private:
  ComClassEntry* Find(REFCLSID clsid) const;

  volatile LONG m_lockCount = 0;
  ComClassEntry* m_entries = nullptr;
  size_t m_entryCount = 0;
  HINSTANCE m_instance = nullptr;
  GUID m_libid = {};
  bool m_hasTypeLib = true;
  bool m_perUser = false;
  CComCriticalSection m_classTableLock;
};

// The process's current module.
extern CComModule g_module;
