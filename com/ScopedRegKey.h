#pragma once
// ScopedRegKey owns one open registry key and closes it when it goes.
#include <windows.h>

class ScopedRegKey {
 public:
  ScopedRegKey() = default;
  explicit ScopedRegKey(HKEY owned) : m_key(owned) {}
  ~ScopedRegKey() { Reset(); }
  ScopedRegKey(const ScopedRegKey&) = delete;
  ScopedRegKey& operator=(const ScopedRegKey&) = delete;

  void Reset() {
    if (m_key) RegCloseKey(m_key);
    m_key = nullptr;
  }
  // For [out] HKEY* parameters: closes what is held, then lends the slot.
  HKEY* Receive() {
    Reset();
    return &m_key;
  }
  HKEY Get() const { return m_key; }

 private:
  HKEY m_key = nullptr;
};

// Whether `path` under `root` is there: S_OK when it is, S_FALSE when it is
// not, and the system's error when that cannot be told (access refused, ...).
inline HRESULT RegistryKeyPresence(HKEY root, const wchar_t* path) {
  HKEY opened = nullptr;
  const LONG error = RegOpenKeyExW(root, path, 0, KEY_READ, &opened);
  if (error == ERROR_SUCCESS) {
    ScopedRegKey key(opened);
    return S_OK;
  }
  // A failing open gave no handle out: what it wrote is not ours to close.
  if (error == ERROR_FILE_NOT_FOUND) return S_FALSE;
  return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
}
