// The worker queue itself: the last Release returns only after the worker
// has ended, however the wait for it goes, and each request keeps the module
// busy from its Post to its end.
#include <gtest/gtest.h>

#include <memory>

#include <objbase.h>

#include "com/ComModule.h"
#include "com/ScopedHandle.h"
#include "simulator/WorkQueue.h"
#include "tests/support/ImportPatch.h"

namespace {

// A job that tells when it starts, then takes a while before it tells that
// it is done: a Release that does not wait for it returns first.
class SlowJob : public Job {
 public:
  SlowJob(HANDLE started, volatile LONG* done) : m_started(started), m_done(done) {}
  void Run() override {
    SetEvent(m_started);
    Sleep(200);
    InterlockedExchange(m_done, 1);
  }

 private:
  HANDLE m_started;
  volatile LONG* m_done;
};

// A job that waits for the test's word.
class GatedJob : public Job {
 public:
  GatedJob(HANDLE gate, LONG* locksWhileRunning) : m_gate(gate), m_locks(locksWhileRunning) {}
  void Run() override {
    WaitForSingleObject(m_gate, 10000);
    *m_locks = g_module.GetLockCount();
  }

 private:
  HANDLE m_gate;
  LONG* m_locks;
};

HRESULT WINAPI FailingWait(DWORD, DWORD, ULONG, LPHANDLE, LPDWORD) { return E_INVALIDARG; }

// Points this program's calls of CoWaitForMultipleHandles (the queue is
// linked into it) at `replacement` for the life of the object.
class WaitPatch {
 public:
  explicit WaitPatch(void* replacement) {
    m_real = reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ole32.dll"), "CoWaitForMultipleHandles"));
    m_patched = seam::PatchImport(GetModuleHandleW(nullptr), "ole32.dll", "CoWaitForMultipleHandles",
                                  replacement);
  }
  ~WaitPatch() {
    seam::PatchImport(GetModuleHandleW(nullptr), "ole32.dll", "CoWaitForMultipleHandles", m_real);
  }
  int Patched() const { return m_patched; }

 private:
  void* m_real = nullptr;
  int m_patched = 0;
};

TEST(WorkQueue, TheLastReleaseWaitsForTheWorkerWhenTheComWaitFails) {
  ScopedHandle started(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  volatile LONG done = 0;
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  {
    WaitPatch patch(reinterpret_cast<void*>(&FailingWait));
    ASSERT_LT(0, patch.Patched());
    WorkQueue* queue = WorkQueue::Acquire();
    ASSERT_TRUE(queue);
    ASSERT_EQ(S_OK, queue->Post(std::make_unique<SlowJob>(started.Get(), &done)));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(started.Get(), 10000));
    queue->Release();
    // The queue is gone: its worker must be too, with its job done.
    EXPECT_EQ(1, done);
    EXPECT_EQ(0, WorkQueue::LiveWorkers());
  }
  if (SUCCEEDED(com)) CoUninitialize();
}

TEST(WorkQueue, ARequestHoldsTheModuleFromItsPostToItsEnd) {
  const LONG before = g_module.GetLockCount();
  ScopedHandle gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  LONG first = -1, second = -1;
  WorkQueue* queue = WorkQueue::Acquire();
  ASSERT_TRUE(queue);
  ASSERT_EQ(S_OK, queue->Post(std::make_unique<GatedJob>(gate.Get(), &first)));
  ASSERT_EQ(S_OK, queue->Post(std::make_unique<GatedJob>(gate.Get(), &second)));
  EXPECT_EQ(before + 2, g_module.GetLockCount()) << "one running or queued, one queued";
  SetEvent(gate.Get());
  queue->Release();  // drains both
  EXPECT_EQ(before + 2, first) << "the running job and the queued one";
  EXPECT_EQ(before + 1, second);
  EXPECT_EQ(before, g_module.GetLockCount());
  EXPECT_EQ(0, WorkQueue::LiveWorkers());
}

}  // namespace
