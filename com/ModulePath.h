#pragma once
// The full file path of a loaded module, however long it is.
#include <windows.h>

#include <memory>

class ModulePath {
 public:
  // E_OUTOFMEMORY, or the system's error when the path cannot be read.
  HRESULT Read(HMODULE module);
  const wchar_t* Get() const { return m_path.get(); }

 private:
  std::unique_ptr<wchar_t[]> m_path;
};
