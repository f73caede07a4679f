#pragma once
// ScopedHandle owns one kernel handle (an event, a file, a pipe end) and
// closes it when it goes. Null and INVALID_HANDLE_VALUE both mean "none", as
// the system's calls answer either for a failure.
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
    HANDLE old = m_handle;
    m_handle = owned;
    if (old != owned && IsHandle(old)) CloseHandle(old);
  }
  // Gives up ownership.
  HANDLE Release() {
    HANDLE h = m_handle;
    m_handle = nullptr;
    return h;
  }

  HANDLE Get() const { return m_handle; }
  explicit operator bool() const { return IsHandle(m_handle); }

 private:
  static bool IsHandle(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }
  HANDLE m_handle = nullptr;
};
