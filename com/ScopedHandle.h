#pragma once
// ScopedHandle owns one kernel handle (a file, a process, an event) and
// closes it when it goes. Both "no handle" values that the system hands out,
// null and INVALID_HANDLE_VALUE, count as empty. ScopedFindHandle owns the
// handle of a FindFirstFile search.
#include <windows.h>

class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE owned) { Reset(owned); }
  ~ScopedHandle() { Close(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ScopedHandle(ScopedHandle&& other) noexcept : m_handle(other.Release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    Reset(other.Release());
    return *this;
  }

  void Reset(HANDLE owned = nullptr) {
    if (owned == INVALID_HANDLE_VALUE) owned = nullptr;
    if (owned != m_handle) {
      Close();
      m_handle = owned;
    }
  }
  // Closes the handle now; false when CloseHandle failed (a write that the
  // system had buffered may then be lost). The handle is gone either way.
  bool Close() {
    if (!m_handle) return true;
    const bool closed = CloseHandle(m_handle) != FALSE;
    m_handle = nullptr;
    return closed;
  }
  HANDLE Release() {
    HANDLE h = m_handle;
    m_handle = nullptr;
    return h;
  }

  HANDLE Get() const { return m_handle; }
  bool Valid() const { return m_handle != nullptr; }
  explicit operator bool() const { return m_handle != nullptr; }

 private:
  HANDLE m_handle = nullptr;
};

class ScopedFindHandle {
 public:
  explicit ScopedFindHandle(HANDLE owned) : m_handle(owned) {}
  ~ScopedFindHandle() {
    if (Valid()) FindClose(m_handle);
  }
  ScopedFindHandle(const ScopedFindHandle&) = delete;
  ScopedFindHandle& operator=(const ScopedFindHandle&) = delete;

  HANDLE Get() const { return m_handle; }
  bool Valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }

 private:
  HANDLE m_handle;
};
