#pragma once
// The error texts of an object's failures, which the object's
// ITavErrorSource::GetErrorText hands out: one per thread, so that a thread
// that asks after its failed call reads that call's reason, whatever other
// threads' calls failed meanwhile. Guarded by a lock of its own that needs
// no set-up, so it cannot fail.
#include <windows.h>

#include "com/ScopedBstr.h"
#include "com/SrwLock.h"

class ErrorTextSlot {
 public:
  // The threads whose last texts are kept; the text of the thread that
  // failed longest ago makes room for a new thread's.
  static constexpr size_t kThreads = 64;

  // Takes over `text` (which may be null: the failure came without text) as
  // the calling thread's; it is the thread's COM error object too
  // (ErrorInfo.h).
  void Store(ScopedBstr* text);
  // A copy of the calling thread's text into `*out`: S_OK, S_FALSE with
  // null when there is no text, E_POINTER, or E_OUTOFMEMORY.
  HRESULT CopyTo(BSTR* out);

 private:
  struct Entry {
    DWORD thread = 0;
    unsigned long long stored = 0;  // when, in Store calls: the oldest goes first
    ScopedBstr text;
  };
  SrwLock m_lock;
  Entry m_entries[kThreads];
  unsigned long long m_stores = 0;
};
