#pragma once
// Owns one kernel handle (a thread, an event, a process) and closes it once.
// Null and INVALID_HANDLE_VALUE both mean "no handle".
#include <windows.h>

class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE owned) : m_handle(owned) {}
  ~ScopedHandle() { Reset(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ScopedHandle(ScopedHandle&& other) noexcept : m_handle(other.Release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    Reset(other.Release());
    return *this;
  }

  void Reset(HANDLE owned = nullptr) {
    if (owned == m_handle) return;
    if (Valid()) CloseHandle(m_handle);
    m_handle = owned;
  }
  HANDLE Release() {
    HANDLE h = m_handle;
    m_handle = nullptr;
    return h;
  }
  HANDLE Get() const { return m_handle; }
  bool Valid() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }
  explicit operator bool() const { return Valid(); }

 private:
  HANDLE m_handle = nullptr;
};
