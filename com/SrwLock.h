#pragma once
// Guards that hold a slim reader/writer lock, exclusively or shared, for a
// scope. An SRW lock needs no set-up (SRWLOCK_INIT) and cannot fail.
#include <windows.h>

class ExclusiveSrwLock {
 public:
  explicit ExclusiveSrwLock(SRWLOCK* lock) : m_lock(lock) { AcquireSRWLockExclusive(m_lock); }
  ~ExclusiveSrwLock() { ReleaseSRWLockExclusive(m_lock); }
  ExclusiveSrwLock(const ExclusiveSrwLock&) = delete;
  ExclusiveSrwLock& operator=(const ExclusiveSrwLock&) = delete;

 private:
  SRWLOCK* m_lock;
};

class SharedSrwLock {
 public:
  explicit SharedSrwLock(SRWLOCK* lock) : m_lock(lock) { AcquireSRWLockShared(m_lock); }
  ~SharedSrwLock() { ReleaseSRWLockShared(m_lock); }
  SharedSrwLock(const SharedSrwLock&) = delete;
  SharedSrwLock& operator=(const SharedSrwLock&) = delete;

 private:
  SRWLOCK* m_lock;
};
