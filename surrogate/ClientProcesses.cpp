/*
 * Takes the caller's process id from the current RPC call, keeps one handle per id, and polls the
 * handles without blocking.
 */
#include "surrogate/ClientProcesses.h"

#include <rpc.h>
#include <rpcdcep.h>

void ClientProcesses::AddCaller() {
  unsigned long id = 0;
  const RPC_STATUS status = I_RpcBindingInqLocalClientPID(nullptr, &id);
  ExclusiveLock lock(m_lock);
  if (status != RPC_S_OK || !id) {
    m_unwatched = true;
    return;
  }
  for (int i = 0; i < m_count; ++i) {
    if (m_ids[i] == id) return;
  }
  if (m_count == kMax) {
    m_unwatched = true;
    return;
  }
  // The open handle keeps the id from being reused, so a match above is the same process.
  m_processes[m_count].Reset(OpenProcess(SYNCHRONIZE, FALSE, id));
  if (!m_processes[m_count]) {
    m_unwatched = true;
    return;
  }
  m_ids[m_count++] = id;
}

bool ClientProcesses::AllGone() {
  ExclusiveLock lock(m_lock);
  // With no caller yet, true would cut short wmain's wait for the first creation.
  if (m_unwatched || m_count == 0) return false;
  for (int i = 0; i < m_count; ++i) {
    if (WaitForSingleObject(m_processes[i].Get(), 0) != WAIT_OBJECT_0) return false;
  }
  return true;
}
