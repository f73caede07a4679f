#include "com/ModulePath.h"

#include <new>

#include "com/LastError.h"

HRESULT ModulePath::Read(HMODULE module) {
  // The longest path the system has is 32767 characters; grow until it fits.
  for (DWORD size = MAX_PATH;; size *= 2) {
    if (size > 32768) size = 32768;
    m_path.reset(new (std::nothrow) wchar_t[size]);
    if (!m_path) return E_OUTOFMEMORY;
    const DWORD length = GetModuleFileNameW(module, m_path.get(), size);
    if (length == 0) {
      m_path.reset();
      return LastErrorResult();
    }
    if (length < size) return S_OK;
    if (size == 32768) {
      m_path.reset();
      return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }
  }
}
