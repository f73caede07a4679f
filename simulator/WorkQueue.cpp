#include "simulator/WorkQueue.h"

#include <objbase.h>
#include <process.h>

#include <new>

#include "com/ComApartment.h"
#include "com/ComModule.h"

namespace {

SrwLock g_instanceLock;
WorkQueue* g_instance = nullptr;
volatile LONG g_liveWorkers = 0;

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
void Finish(Job* job) {
  job->Run();
  delete job;
  g_module.Unlock();
}

}  // namespace

WorkQueue* WorkQueue::Acquire() {
  ExclusiveLock lock(g_instanceLock);
  if (!g_instance) g_instance = new (std::nothrow) WorkQueue();
  if (g_instance) ++g_instance->m_refs;
  return g_instance;
}

void WorkQueue::Release() {
  {
    ExclusiveLock lock(g_instanceLock);
    if (--m_refs > 0) return;
    if (g_instance == this) g_instance = nullptr;  // a later Acquire makes a new queue
  }
  Shutdown();
}

LONG WorkQueue::LiveWorkers() { return InterlockedCompareExchange(&g_liveWorkers, 0, 0); }

HRESULT WorkQueue::Post(Job* job) {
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
      delete job;
      return code ? HRESULT_FROM_WIN32(code) : E_OUTOFMEMORY;
    }
    m_thread.Reset(reinterpret_cast<HANDLE>(thread));
  }
  // The module is busy while the job is queued or running.
  g_module.Lock();
  if (m_tail) {
    m_tail->m_next = job;
  } else {
    m_head = job;
  }
  m_tail = job;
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
  {
    ExclusiveLock lock(m_lock);
    m_stopping = true;
    WakeConditionVariable(&m_wake);
    thread = m_thread.Get();
    if (thread && m_threadId == GetCurrentThreadId()) m_detached = true;
  }
  if (!thread) {
    delete this;  // nothing was ever queued
    return;
  }
  if (m_detached) {
    // Released from inside a job: deliver the rest before this Release
    // returns; the thread ends once the running job is done.
    RunPending();
    return;
  }
  WaitForWorker(thread);
  delete this;
}

unsigned __stdcall WorkQueue::ThreadMain(void* self) {
  WorkQueue* queue = static_cast<WorkQueue*>(self);
  const HMODULE module = queue->m_module;  // set before the thread was resumed
  {
    const ComApartment com(COINIT_MULTITHREADED);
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
