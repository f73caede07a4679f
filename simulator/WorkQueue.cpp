#include "simulator/WorkQueue.h"

#include <objbase.h>
#include <process.h>
#include <rpc.h>
#include <rpcdcep.h>

#include <memory>
#include <new>

#include "com/ComApartment.h"
#include "com/ComModule.h"

namespace {

SrwLock g_instanceLock;
WorkQueue* g_queues = nullptr;  // under g_instanceLock: one per client
volatile LONG g_liveWorkers = 0;

// The process that the current call came from when this thread serves a
// call from another process; 0 otherwise (in process, every caller is this
// process's own).
DWORD CurrentClient() {
  unsigned long id = 0;
  return I_RpcBindingInqLocalClientPID(nullptr, &id) == RPC_S_OK ? id : 0;
}

// A reference on the module that holds this code, for a thread that may
// outlive every object of the module.
HMODULE PinThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCWSTR>(&PinThisModule), &module);
  return module;
}

// Waits for the worker to finish its queue. A single-threaded apartment keeps
// serving calls meanwhile: the worker may be calling back into it. Whatever
// stops the COM wait (no apartment, or any other failure), the thread is
// waited for all the same: the queue it runs on is deleted next.
void WaitForWorker(HANDLE thread) {
  DWORD index = 0;
  const HRESULT hr = CoWaitForMultipleHandles(0, INFINITE, 1, &thread, &index);
  if (FAILED(hr)) WaitForSingleObject(thread, INFINITE);
}

// Runs a job taken from the queue and ends it, giving back the module lock
// that it held since it was posted.
void Finish(Job* taken) {
  {
    const std::unique_ptr<Job> job(taken);
    job->Run();
  }  // the job's code has all run before its module lock is given back
  g_module.Unlock();
}

}  // namespace

WorkQueue* WorkQueue::Acquire() {
  const DWORD client = CurrentClient();
  ExclusiveLock lock(g_instanceLock);
  WorkQueue* queue = g_queues;
  while (queue && queue->m_client != client) queue = queue->m_nextQueue;
  if (!queue) {
    queue = new (std::nothrow) WorkQueue();
    if (!queue) return nullptr;
    queue->m_client = client;
    queue->m_nextQueue = g_queues;
    g_queues = queue;
  }
  ++queue->m_refs;
  return queue;
}

void WorkQueue::Release() {
  {
    ExclusiveLock lock(g_instanceLock);
    if (--m_refs > 0) return;
    // A later Acquire for the same client makes a new queue.
    for (WorkQueue** link = &g_queues; *link; link = &(*link)->m_nextQueue) {
      if (*link == this) {
        *link = m_nextQueue;
        break;
      }
    }
  }
  Shutdown();
}

LONG WorkQueue::LiveWorkers() { return InterlockedCompareExchange(&g_liveWorkers, 0, 0); }

HRESULT WorkQueue::Post(std::unique_ptr<Job> job) {
  ExclusiveLock lock(m_lock);
  if (!m_thread) {
    // Started running, not suspended: it reads only m_module before it
    // takes m_lock, which this call holds until the thread's fields are set.
    // (A suspended start would need a resume that can fail, leaving a
    // thread that never runs and a queue that waits for it for ever.)
    m_module = PinThisModule();
    InterlockedIncrement(&g_liveWorkers);
    const uintptr_t thread = _beginthreadex(nullptr, 0, &ThreadMain, this, 0,
                                            reinterpret_cast<unsigned*>(&m_threadId));
    if (!thread) {
      const DWORD code = GetLastError();
      InterlockedDecrement(&g_liveWorkers);
      if (m_module) FreeLibrary(m_module);
      m_module = nullptr;
      return code ? HRESULT_FROM_WIN32(code) : E_OUTOFMEMORY;  // the job goes unrun
    }
    m_thread.Reset(reinterpret_cast<HANDLE>(thread));
  }
  // The module is busy while the job is queued or running.
  g_module.Lock();
  Job* queued = job.release();  // the queue's now, until Finish runs it
  if (m_tail) {
    m_tail->m_next = queued;
  } else {
    m_head = queued;
  }
  m_tail = queued;
  WakeConditionVariable(&m_wake);
  return S_OK;
}

Job* WorkQueue::Next(bool wait) {
  ExclusiveLock lock(m_lock);
  while (wait && !m_head && !m_stopping) m_lock.WaitExclusive(&m_wake);
  Job* job = m_head;
  if (job) {
    m_head = job->m_next;
    if (!m_head) m_tail = nullptr;
  }
  return job;
}

void WorkQueue::RunPending() {
  while (Job* job = Next(false)) Finish(job);
}

void WorkQueue::Shutdown() {
  HANDLE thread;
  bool onWorker;
  {
    ExclusiveLock lock(m_lock);
    m_stopping = true;
    WakeConditionVariable(&m_wake);
    thread = m_thread.Get();
    onWorker = thread && m_threadId == GetCurrentThreadId();
    if (onWorker || (thread && CalledBackFromWorker())) m_detached = true;
  }
  if (!thread) {
    delete this;  // nothing was ever queued
    return;
  }
  if (m_detached) {
    // Released from inside a job: on the worker, deliver the rest before
    // this Release returns; from a callback of the worker in another
    // process, the worker (which waits for that callback) delivers them
    // once it returns. Either way the thread ends once the queue is empty.
    if (onWorker) RunPending();
    return;
  }
  WaitForWorker(thread);
  delete this;
}

bool WorkQueue::CalledBackFromWorker() const {
  // In process a wait that pumps serves the worker's callbacks meanwhile;
  // only a client in another process cannot be served from here.
  if (!m_client) return false;
  GUID current;
  return m_hasCausality && SUCCEEDED(CoGetCurrentLogicalThreadId(&current)) &&
         InlineIsEqualGUID(current, m_causality);
}

unsigned __stdcall WorkQueue::ThreadMain(void* self) {
  WorkQueue* queue = static_cast<WorkQueue*>(self);
  const HMODULE module = queue->m_module;  // set before the thread was started
  {
    const ComApartment com(COINIT_MULTITHREADED);
    {
      ExclusiveLock lock(queue->m_lock);
      queue->m_hasCausality = SUCCEEDED(CoGetCurrentLogicalThreadId(&queue->m_causality));
    }
    while (Job* job = queue->Next(true)) Finish(job);
  }
  bool detached;
  {
    ExclusiveLock lock(queue->m_lock);
    detached = queue->m_detached;
  }
  if (detached) delete queue;
  InterlockedDecrement(&g_liveWorkers);
  if (module) FreeLibraryAndExitThread(module, 0);
  return 0;
}
