#pragma once
// Owns one reference on a loaded module (LoadLibrary) and frees it once.
#include <windows.h>

class ScopedModule {
 public:
  ScopedModule() = default;
  explicit ScopedModule(HMODULE owned) : m_module(owned) {}
  ~ScopedModule() { Reset(); }
  ScopedModule(const ScopedModule&) = delete;
  ScopedModule& operator=(const ScopedModule&) = delete;

  void Reset(HMODULE owned = nullptr) {
    if (owned == m_module) return;
    if (m_module) FreeLibrary(m_module);
    m_module = owned;
  }
  HMODULE Get() const { return m_module; }
  explicit operator bool() const { return m_module != nullptr; }

 private:
  HMODULE m_module = nullptr;
};
