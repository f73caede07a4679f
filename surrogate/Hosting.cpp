#include "surrogate/Hosting.h"

#include <cwchar>

#include "com/GuidText.h"
#include "com/ModulePath.h"
#include "com/ScopedRegKey.h"
#include "com/WideText.h"
#include "kelvane.h"

namespace {

const REGSAM kViews[] = {KEY_WOW64_32KEY, KEY_WOW64_64KEY};

// The class's key and its AppID key under the machine's classes; false
// without memory for them.
bool KeysOf(REFCLSID clsid, WideText* classKey, WideText* appIdKey) {
  const GuidText guid(clsid);
  classKey->Append(L"Software\\Classes\\CLSID\\").Append(guid.Get());
  appIdKey->Append(L"Software\\Classes\\AppID\\").Append(guid.Get());
  return classKey->Ok() && appIdKey->Ok();
}

HRESULT FromError(LONG error) { return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error); }

HRESULT SetString(const wchar_t* key, REGSAM view, const wchar_t* name, const wchar_t* text) {
  ScopedRegKey opened;
  LONG error = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr,
                               opened.Receive(), nullptr);
  if (error != ERROR_SUCCESS) return FromError(error);
  const DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
  return FromError(RegSetValueExW(opened.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes));
}

// Removes the value `name` of `key`, then the key if nothing is left in it.
HRESULT RemoveValue(const wchar_t* key, REGSAM view, const wchar_t* name) {
  ScopedRegKey opened;
  LONG error = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_SET_VALUE | KEY_QUERY_VALUE | view, opened.Receive());
  if (error == ERROR_FILE_NOT_FOUND) return S_OK;
  if (error != ERROR_SUCCESS) return FromError(error);
  error = RegDeleteValueW(opened.Get(), name);
  if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) return FromError(error);
  DWORD subkeys = 0, values = 0;
  error = RegQueryInfoKeyW(opened.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                           nullptr, nullptr, nullptr);
  if (error != ERROR_SUCCESS) return FromError(error);
  opened.Reset();
  if (subkeys != 0 || values != 0) return S_OK;
  error = RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key, view, 0);
  return error == ERROR_FILE_NOT_FOUND ? S_OK : FromError(error);
}

}  // namespace

HRESULT RegisterHosting(REFCLSID clsid, const wchar_t* surrogatePath) {
  WideText classKey, appIdKey;
  if (!KeysOf(clsid, &classKey, &appIdKey)) return E_OUTOFMEMORY;
  const GuidText appId(clsid);
  for (REGSAM view : kViews) {
    const HRESULT hr = SetString(classKey.Get(), view, L"AppID", appId.Get());
    if (FAILED(hr)) return hr;
  }
  return SetString(appIdKey.Get(), KEY_WOW64_32KEY, L"DllSurrogate", surrogatePath);
}

HRESULT UnregisterHosting(REFCLSID clsid) {
  WideText classKey, appIdKey;
  if (!KeysOf(clsid, &classKey, &appIdKey)) return E_OUTOFMEMORY;
  HRESULT result = RemoveValue(appIdKey.Get(), KEY_WOW64_32KEY, L"DllSurrogate");
  for (REGSAM view : kViews) {
    const HRESULT hr = RemoveValue(classKey.Get(), view, L"AppID");
    if (SUCCEEDED(result)) result = hr;
  }
  return result;
}

bool RunHostingSwitch(int argc, wchar_t** argv, int* status) {
  if (argc != 2 || (argv[1][0] != L'/' && argv[1][0] != L'-')) return false;
  const wchar_t* name = argv[1] + 1;
  if (CompareStringOrdinal(name, -1, L"RegServer", -1, TRUE) == CSTR_EQUAL) {
    ModulePath self;
    HRESULT hr = self.Read(nullptr);
    if (SUCCEEDED(hr)) hr = RegisterHosting(CLSID_Kelvane, self.Get());
    *status = SUCCEEDED(hr) ? 0 : 1;
    return true;
  }
  if (CompareStringOrdinal(name, -1, L"UnregServer", -1, TRUE) == CSTR_EQUAL) {
    *status = SUCCEEDED(UnregisterHosting(CLSID_Kelvane)) ? 0 : 1;
    return true;
  }
  return false;
}
