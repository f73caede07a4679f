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
  m_seen = true;
  m_lastCall = GetTickCount64();
  if (status != RPC_S_OK || !id) {
    m_unwatched = true;
    return;
  }
  for (const Watched* w = m_head; w; w = w->next) {
    if (w->id == id) return;  // its open handle keeps the id from being reused
  }
  Watched* added = new (std::nothrow) Watched{id, ScopedHandle(), m_head};
  if (!added) {
    m_unwatched = true;
    return;
  }
  added->process.Reset(OpenProcess(SYNCHRONIZE, FALSE, id));
  if (!added->process) {
    delete added;
    m_unwatched = true;
    return;
  }
  m_head = added;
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

bool ClientProcesses::AnySeen() {
  ExclusiveLock lock(m_lock);
  return m_seen;
}

ULONGLONG ClientProcesses::LastCall() {
  ExclusiveLock lock(m_lock);
  return m_lastCall;
}
