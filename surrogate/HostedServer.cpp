#include "surrogate/HostedServer.h"

#include <objbase.h>

#include "com/GuidText.h"
#include "com/LastError.h"
#include "surrogate/LoadedServers.h"

HRESULT HostedServer::Load(REFCLSID clsid) {
  wchar_t key[80] = L"CLSID\\";
  lstrcatW(key, GuidText(clsid).Get());
  lstrcatW(key, L"\\InprocServer32");
  wchar_t path[MAX_PATH] = {};
  DWORD size = sizeof(path);
  LSTATUS status = RegGetValueW(HKEY_CLASSES_ROOT, key, nullptr, RRF_RT_REG_SZ, nullptr, path, &size);
  if (status != ERROR_SUCCESS) return REGDB_E_CLASSNOTREG;
  m_module.Reset(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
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
