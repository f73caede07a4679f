#include "surrogate/ClientProcesses.h"

#include <rpc.h>
#include <rpcdcep.h>

#include <new>

ClientProcesses::~ClientProcesses() {
  while (Watched* first = m_head) {
    m_head = first->next;
    delete first;
  }
}

void ClientProcesses::AddCaller() {
  unsigned long id = 0;
  const RPC_STATUS status = I_RpcBindingInqLocalClientPID(nullptr, &id);
  ExclusiveLock lock(m_lock);
  m_lastCall = GetTickCount64();
  if (status != RPC_S_OK || !id) {
    m_unwatched = true;
    return;
  }
  if (!WatchLocked(id)) m_unwatched = true;
}

void ClientProcesses::NoteCaller() {
  unsigned long id = 0;
  if (I_RpcBindingInqLocalClientPID(nullptr, &id) != RPC_S_OK || !id || id == GetCurrentProcessId()) {
    return;  // no other process: a call between this process's own apartments
  }
  {
    SharedLock lock(m_lock);
    if (FindLocked(id)) return;  // the way of every call but a process's first
  }
  ExclusiveLock lock(m_lock);
  if (!WatchLocked(id)) m_unwatched = true;
}

bool ClientProcesses::FindLocked(DWORD id) const {
  for (const Watched* w = m_head; w; w = w->next) {
    if (w->id == id) return true;  // its open handle keeps the id from being reused
  }
  return false;
}

bool ClientProcesses::WatchLocked(DWORD id) {
  if (FindLocked(id)) return true;
  Watched* added = new (std::nothrow) Watched{id, ScopedHandle(), m_head};
  if (!added) return false;
  added->process.Reset(OpenProcess(SYNCHRONIZE, FALSE, id));
  if (!added->process) {
    delete added;
    return false;
  }
  m_head = added;
  return true;
}

bool ClientProcesses::AnyAlive() {
  ExclusiveLock lock(m_lock);
  for (Watched** link = &m_head; *link;) {
    Watched* w = *link;
    if (WaitForSingleObject(w->process.Get(), 0) == WAIT_OBJECT_0) {
      *link = w->next;
      delete w;
    } else {
      link = &w->next;
    }
  }
  return m_unwatched || m_head;
}

ULONGLONG ClientProcesses::LastCall() {
  ExclusiveLock lock(m_lock);
  return m_lastCall;
}
