#include "simulator/UserSettings.h"

#include <cwchar>

#include "com/ScopedRegKey.h"
#include "simulator/Failure.h"

namespace {

HRESULT Win32(LONG error) { return HRESULT_FROM_WIN32(static_cast<DWORD>(error)); }

HRESULT Unreadable(ScopedBstr* error, HRESULT hr, const wchar_t* setting) {
  return Fail(error, hr, {L"cannot read the simulator's setting ", setting});
}

HRESULT TooLong(ScopedBstr* error, const wchar_t* setting) {
  return Fail(error, HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE),
              {setting, L" is longer than a path can be (32767 characters)"});
}

// The raw text of the value `name` of `key` and its type; S_FALSE when the
// value is absent. The registry does not promise a terminating null, so the
// text ends at its length or its first null, whichever comes first.
HRESULT QueryText(HKEY key, const wchar_t* name, const wchar_t* setting, WideText* out, DWORD* type,
                  ScopedBstr* error) {
  DWORD bytes = 0;
  LONG result = RegQueryValueExW(key, name, nullptr, type, nullptr, &bytes);
  // A value that another process makes longer in between is asked for again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (result == ERROR_FILE_NOT_FOUND) return S_FALSE;
    if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) return Unreadable(error, Win32(result), setting);
    if (*type != REG_SZ && *type != REG_EXPAND_SZ) {
      return Fail(error, HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME),
                  {setting, L" is not a text (REG_SZ or REG_EXPAND_SZ); the simulator takes a folder's path there"});
    }
    const size_t characters = bytes / sizeof(wchar_t);
    if (characters > kLongestSetting + 1) return TooLong(error, setting);
    out->Clear();
    if (!out->Reserve(characters + 1)) return E_OUTOFMEMORY;
    DWORD got = static_cast<DWORD>((characters + 1) * sizeof(wchar_t));
    result = RegQueryValueExW(key, name, nullptr, type, reinterpret_cast<BYTE*>(out->Data()), &got);
    if (result == ERROR_MORE_DATA) {
      bytes = got;
      continue;
    }
    if (result != ERROR_SUCCESS) continue;
    if (*type != REG_SZ && *type != REG_EXPAND_SZ) continue;  // replaced meanwhile: judged again above
    const size_t length = got / sizeof(wchar_t);
    out->Data()[length] = L'\0';
    out->SetLength(std::wcslen(out->Get()));
    if (out->Length() > kLongestSetting) return TooLong(error, setting);
    return S_OK;
  }
  return Unreadable(error, result == ERROR_SUCCESS ? HRESULT_FROM_WIN32(ERROR_MORE_DATA) : Win32(result),
                    setting);
}

// `text` with its %NAME% parts expanded from this process's environment.
HRESULT Expand(WideText* text, const wchar_t* setting, ScopedBstr* error) {
  WideText expanded;
  DWORD size = static_cast<DWORD>(text->Length()) + 1;
  for (int attempt = 0; attempt < 4; ++attempt) {
    expanded.Clear();
    if (!expanded.Reserve(size)) return E_OUTOFMEMORY;
    const DWORD needed = ExpandEnvironmentStringsW(text->Get(), expanded.Data(), size);
    if (needed == 0) return Unreadable(error, LastErrorResult(), setting);
    if (needed > kLongestSetting + 1) return TooLong(error, setting);
    if (needed <= size) {
      expanded.SetLength(needed - 1);
      text->Clear();
      text->Append(expanded.Get(), expanded.Length());
      return text->Ok() ? S_OK : E_OUTOFMEMORY;
    }
    size = needed;  // the environment changed in between: ask again
  }
  return TooLong(error, setting);
}

}  // namespace

HRESULT ReadUserSetting(const wchar_t* setting, WideText* out, ScopedBstr* error) {
  out->Clear();
  const wchar_t* name = std::wcsrchr(setting, L'\\') + 1;
  HKEY opened = nullptr;
  const LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, kUserSettingsKey, 0, KEY_QUERY_VALUE, &opened);
  if (result == ERROR_FILE_NOT_FOUND) return S_FALSE;
  if (result != ERROR_SUCCESS) return Unreadable(error, Win32(result), setting);
  ScopedRegKey key(opened);
  DWORD type = REG_NONE;
  HRESULT hr = QueryText(key.Get(), name, setting, out, &type, error);
  if (hr != S_OK) return hr;
  if (type == REG_EXPAND_SZ) {
    hr = Expand(out, setting, error);
    if (FAILED(hr)) return hr;
  }
  return out->Length() ? S_OK : S_FALSE;
}
