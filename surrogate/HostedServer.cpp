#include "surrogate/HostedServer.h"

#include <objbase.h>

#include "com/GuidText.h"
#include "com/LastError.h"
#include "com/RegistryText.h"
#include "com/WideText.h"
#include "surrogate/LoadedServers.h"

HRESULT HostedServer::Load(REFCLSID clsid) {
  WideText key;
  key.Append(L"CLSID\\").Append(GuidText(clsid).Get()).Append(L"\\InprocServer32");
  if (!key.Ok()) return E_OUTOFMEMORY;
  WideText path;
  const HRESULT read = ReadRegistryText(HKEY_CLASSES_ROOT, key.Get(), nullptr, &path);
  if (read == E_OUTOFMEMORY) return read;
  if (FAILED(read) || path.Length() == 0) return REGDB_E_CLASSNOTREG;
  m_module.Reset(LoadLibraryExW(path.Get(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!m_module) return LastErrorResult();
  m_getClassObject = reinterpret_cast<GetClassObjectFn>(
      reinterpret_cast<void*>(GetProcAddress(m_module.Get(), "DllGetClassObject")));
  if (!m_getClassObject || !GetProcAddress(m_module.Get(), "DllCanUnloadNow")) {
    return CO_E_ERRORINDLL;
  }
  m_clsid = clsid;
  return S_OK;
}

HRESULT HostedServer::GetClassObject(REFIID iid, void** ppv) const {
  return m_getClassObject(m_clsid, iid, ppv);
}

bool HostedServer::Idle() const { return EveryLoadedServerIdle(m_module.Get()); }
