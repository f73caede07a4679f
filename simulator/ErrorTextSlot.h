#pragma once
// The error text of an object's last failure, which the object's
// ITavErrorSource::GetErrorText hands out. Guarded by a lock of its own that
// needs no set-up, so it cannot fail.
#include <windows.h>

#include "com/ScopedBstr.h"

class ErrorTextSlot {
 public:
  // Takes over `text` (which may be null: the failure came without text).
  void Store(ScopedBstr* text);
  // A copy into `*out`: S_OK, S_FALSE with null when there is no text,
  // E_POINTER, or E_OUTOFMEMORY.
  HRESULT CopyTo(BSTR* out);

 private:
  SRWLOCK m_lock = SRWLOCK_INIT;
  ScopedBstr m_text;
};
