#pragma once
// The client processes that created objects in the surrogate. Wine releases
// nothing that a dead client held (it does not ping clients), so the
// surrogate watches them: once every one of them has ended, what is left in
// it can never be reached again.
#include <windows.h>

#include "com/ScopedHandle.h"
#include "com/SrwLock.h"

class ClientProcesses {
 public:
  ClientProcesses() = default;
  ClientProcesses(const ClientProcesses&) = delete;
  ClientProcesses& operator=(const ClientProcesses&) = delete;

  // Called inside a call from another process: remembers its caller.
  void AddCaller();
  // True when there was a caller and every one has ended. False for good
  // once a caller could not be watched (too many, or no handle to it).
  bool AllGone();

 private:
  static constexpr int kMax = 64;
  SrwLock m_lock;
  DWORD m_ids[kMax] = {};             // under m_lock
  ScopedHandle m_processes[kMax];     // under m_lock, one per id
  int m_count = 0;                    // under m_lock
  bool m_unwatched = false;           // under m_lock
};
