/*
 * Store and CopyTo share one table searched by thread id: Store replaces an entry under the
 * exclusive lock, CopyTo copies one under the shared lock and hands the copy out afterwards.
 */
#include "simulator/ErrorTextSlot.h"

#include "simulator/ErrorInfo.h"

void ErrorTextSlot::Store(ScopedBstr* text) {
  PublishErrorText(text->Get());
  const DWORD thread = GetCurrentThreadId();
  ScopedBstr old;
  {
    ExclusiveLock hold(m_lock);
    Entry* slot = &m_entries[0];
    for (Entry& entry : m_entries) {
      if (entry.thread == thread) {
        slot = &entry;
        break;
      }
      // Matters only when no entry has this thread: stored values 7, 3 and 5 leave the slot on 3.
      if (entry.stored < slot->stored) slot = &entry;  // unused ones count as oldest
    }
    old.Reset(slot->text.Release());
    slot->thread = thread;
    // Incremented first, so a used entry never holds 0, the mark of an unused one.
    slot->stored = ++m_stores;
    slot->text.Reset(text->Release());
  }
}  // the old text is freed outside the lock

HRESULT ErrorTextSlot::CopyTo(BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const DWORD thread = GetCurrentThreadId();
  ScopedBstr copy;
  bool has = false;
  bool copied = true;
  {
    SharedLock hold(m_lock);
    for (const Entry& entry : m_entries) {
      if (entry.thread == thread && entry.stored) {
        has = entry.text.Get() != nullptr;
        copied = !has || copy.AssignLen(entry.text.Get(), entry.text.Length());
        break;
      }
    }
  }
  if (!copied) return E_OUTOFMEMORY;
  *out = copy.Release();
  return has ? S_OK : S_FALSE;
}
