#pragma once
// A critical section whose creation can fail (for want of memory) and says
// so, and a guard that holds one for a scope.
#include <windows.h>

class CComCriticalSection {
 public:
  CComCriticalSection() = default;
  ~CComCriticalSection() { Term(); }
  CComCriticalSection(const CComCriticalSection&) = delete;
  CComCriticalSection& operator=(const CComCriticalSection&) = delete;

  HRESULT Init() {
    if (m_initialized) return S_OK;
    // The only way this fails is for want of memory.
    if (!InitializeCriticalSectionAndSpinCount(&m_section, 0)) return E_OUTOFMEMORY;
    m_initialized = true;
    return S_OK;
  }
  void Term() {
    if (m_initialized) {
      DeleteCriticalSection(&m_section);
      m_initialized = false;
    }
  }
  bool IsInitialized() const { return m_initialized; }
  void Lock() { EnterCriticalSection(&m_section); }
  void Unlock() { LeaveCriticalSection(&m_section); }

 private:
  CRITICAL_SECTION m_section{};
  bool m_initialized = false;
};

class CritSecLock {
 public:
  explicit CritSecLock(CComCriticalSection& section) : m_section(section) { m_section.Lock(); }
  ~CritSecLock() { m_section.Unlock(); }
  CritSecLock(const CritSecLock&) = delete;
  CritSecLock& operator=(const CritSecLock&) = delete;

 private:
  CComCriticalSection& m_section;
};
