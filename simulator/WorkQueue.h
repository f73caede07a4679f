#pragma once
// The simulator's worker: one thread per client that carries out queued
// asynchronous requests in order. Out of process each client process gets a
// queue of its own (the one whose call made the command target), so that one
// client's slow, blocking or non-pumping callback never delays another
// client's answers, while each client's requests stay in the order it made
// them, whichever of its objects took them; in process there is one client.
// Command targets hold a counted reference on the queue; the thread starts
// with the first request. When the last
// reference goes, that Release drains the queue (every queued job runs and
// delivers its outcome) and joins the thread before it returns, so nothing is
// called back after a client has released everything. A Release made from
// inside a job, on the worker thread itself, drains the rest right there;
// one made from inside a job's callback by a client in another process
// (which the worker waits for) leaves the rest to the worker. The thread then
// ends on its own, holding the module loaded until it is gone.
// The worker lives in the multithreaded apartment; a Release made in a
// single-threaded apartment keeps serving calls into it while it waits.
// Each job holds a module lock from its Post to its end, so that the module
// says it is busy while any request is queued or running.
#include <windows.h>

#include <memory>

#include "com/ScopedHandle.h"
#include "com/SrwLock.h"

class Job {
 public:
  virtual ~Job() = default;
  virtual void Run() = 0;

 private:
  friend class WorkQueue;
  Job* m_next = nullptr;
};

class WorkQueue {
 public:
  // The calling client's queue, with one more reference; null when memory
  // runs out.
  static WorkQueue* Acquire();
  void Release();

  // Takes `job` over (also on failure, when it goes unrun). E_OUTOFMEMORY
  // or the thread's start failure.
  HRESULT Post(std::unique_ptr<Job> job);

  // Worker threads that have started and not yet finished, for tests.
  static LONG LiveWorkers();

 private:
  WorkQueue() = default;
  ~WorkQueue() = default;
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  static unsigned __stdcall ThreadMain(void* self);
  void Shutdown();
  // Whether this thread serves a call from the queue's client in another
  // process that a callback made by the worker made in turn (COM carries the
  // worker's logical thread id along): the worker then waits for this very
  // call, and must not be waited for. Under m_lock.
  bool CalledBackFromWorker() const;
  // Takes the next job, waiting for one unless stopping; null when stopping
  // with nothing left.
  Job* Next(bool wait);
  void RunPending();

  LONG m_refs = 0;                    // under the process-wide lock
  DWORD m_client = 0;                 // the client process's id; 0 in process
  WorkQueue* m_nextQueue = nullptr;   // under the process-wide lock
  SrwLock m_lock;
  CONDITION_VARIABLE m_wake = CONDITION_VARIABLE_INIT;
  Job* m_head = nullptr;
  Job* m_tail = nullptr;
  bool m_stopping = false;
  bool m_detached = false;  // shut down from inside a job: the thread cleans up
  GUID m_causality = {};     // under m_lock: the worker's logical thread id
  bool m_hasCausality = false;
  ScopedHandle m_thread;  // closed with the queue, by whichever thread deletes it
  DWORD m_threadId = 0;
  HMODULE m_module = nullptr;  // the thread's own reference on the module
};

// Holds one reference on the process's queue.
class WorkQueueRef {
 public:
  WorkQueueRef() : m_queue(WorkQueue::Acquire()) {}
  ~WorkQueueRef() {
    if (m_queue) m_queue->Release();
  }
  WorkQueueRef(const WorkQueueRef&) = delete;
  WorkQueueRef& operator=(const WorkQueueRef&) = delete;
  WorkQueue* Get() const { return m_queue; }

 private:
  WorkQueue* m_queue;
};
