#pragma once
// The client processes that called the surrogate's class object (to create
// an object or to lock it) or any of its objects (a process handed a proxy
// by another client is one). Wine releases nothing that a dead client held (it does not ping
// clients), so the surrogate watches them: once every one of them has ended,
// what is left in it can never be reached again. Ended clients are dropped
// as they are found, so their number has no limit.
#include <windows.h>

#include "com/ScopedHandle.h"
#include "com/SrwLock.h"

class ClientProcesses {
 public:
  ClientProcesses() = default;
  ~ClientProcesses();
  ClientProcesses(const ClientProcesses&) = delete;
  ClientProcesses& operator=(const ClientProcesses&) = delete;

  // Called inside a call on the class object from another process:
  // remembers its caller and the time of the call.
  void AddCaller();
  // Called inside every call on a hosted object: remembers its caller if it
  // is another process. Cheap for a caller already watched; a call from
  // this process's own apartments changes nothing.
  void NoteCaller();
  // True while a caller lives. True for good once a caller could not be
  // watched (no process id, no handle to it, or no memory to note it).
  bool AnyAlive();
  // The tick count of the latest call on the class object.
  ULONGLONG LastCall();

 private:
  struct Watched {
    DWORD id;
    ScopedHandle process;
    Watched* next;
  };

  // Under m_lock (WatchLocked exclusively): whether `id` is watched, and
  // watching it; false when it cannot be (no handle to it, no memory).
  bool FindLocked(DWORD id) const;
  bool WatchLocked(DWORD id);

  SrwLock m_lock;
  Watched* m_head = nullptr;  // under m_lock: the callers not yet found ended
  bool m_unwatched = false;   // under m_lock
  ULONGLONG m_lastCall = 0;   // under m_lock
};
