#pragma once
// A slim reader/writer lock and the guards that hold it for a scope: shared
// for readers, exclusive for a writer. It needs no set-up, so making one
// cannot fail; it is not recursive.
#include <windows.h>

class SrwLock {
 public:
  SrwLock() = default;
  SrwLock(const SrwLock&) = delete;
  SrwLock& operator=(const SrwLock&) = delete;

  void LockShared() { AcquireSRWLockShared(&m_lock); }
  void UnlockShared() { ReleaseSRWLockShared(&m_lock); }
  void LockExclusive() { AcquireSRWLockExclusive(&m_lock); }
  void UnlockExclusive() { ReleaseSRWLockExclusive(&m_lock); }
  // Without waiting: true when the lock was taken.
  bool TryLockShared() { return TryAcquireSRWLockShared(&m_lock) != 0; }
  bool TryLockExclusive() { return TryAcquireSRWLockExclusive(&m_lock) != 0; }
  // Held exclusively: lets go of the lock while it sleeps on `condition`,
  // and holds it again when woken (a wake may be spurious: check again).
  void WaitExclusive(CONDITION_VARIABLE* condition) {
    SleepConditionVariableSRW(condition, &m_lock, INFINITE, 0);
  }

 private:
  SRWLOCK m_lock = SRWLOCK_INIT;
};

class SharedLock {
 public:
  explicit SharedLock(SrwLock& lock) : m_lock(lock) { m_lock.LockShared(); }
  ~SharedLock() { m_lock.UnlockShared(); }
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;

 private:
  SrwLock& m_lock;
};

class ExclusiveLock {
 public:
  explicit ExclusiveLock(SrwLock& lock) : m_lock(lock) { m_lock.LockExclusive(); }
  ~ExclusiveLock() { m_lock.UnlockExclusive(); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  SrwLock& m_lock;
};
