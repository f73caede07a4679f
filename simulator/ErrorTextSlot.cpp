#include "simulator/ErrorTextSlot.h"

void ErrorTextSlot::Store(ScopedBstr* text) {
  ScopedBstr old;
  AcquireSRWLockExclusive(&m_lock);
  old.Reset(m_text.Release());
  m_text.Reset(text->Release());
  ReleaseSRWLockExclusive(&m_lock);
}  // the old text is freed outside the lock

HRESULT ErrorTextSlot::CopyTo(BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ScopedBstr copy;
  AcquireSRWLockShared(&m_lock);
  const bool has = m_text.Get() != nullptr;
  const bool copied = !has || copy.AssignLen(m_text.Get(), m_text.Length());
  ReleaseSRWLockShared(&m_lock);
  if (!copied) return E_OUTOFMEMORY;
  *out = copy.Release();
  return has ? S_OK : S_FALSE;
}
