#include "helperbase/TavObjectBase.h"

#include <cwchar>

CTavObjectBase::CTavObjectBase() : m_lockResult(m_lock.Init()) {
  if (FAILED(m_lockResult)) m_lockResult = E_OUTOFMEMORY;
}

CTavObjectBase::~CTavObjectBase() {
  // The lock goes first, then the text.
  m_lock.Term();
  m_lastErrorText.Reset();
}

STDMETHODIMP CTavObjectBase::GetLastErrorInfo(BSTR* pErrorText) {
  if (!pErrorText) return E_POINTER;
  CritSecLock hold(m_lock);
  BSTR text = m_lastErrorText.Get();
  *pErrorText = text ? SysAllocString(text) : nullptr;
  return S_OK;
}

STDMETHODIMP CTavObjectBase::SetLastErrorText(const wchar_t* text) {
  CritSecLock hold(m_lock);
  return ReplaceTextLocked(text) ? S_OK : E_OUTOFMEMORY;
}

bool CTavObjectBase::ReplaceTextLocked(const wchar_t* text) {
  if (text == m_lastErrorText.Get()) return true;  // the very string stored
  return m_lastErrorText.Assign(text);
}

bool CTavObjectBase::AppendTextLocked(const wchar_t* text) {
  // The trace is a text up to its first null; a controller's string may hold
  // more after one, and what is appended must follow what a reader sees.
  const UINT oldLength =
      m_lastErrorText ? static_cast<UINT>(wcslen(m_lastErrorText.Get())) : 0;
  const size_t addLength = wcslen(text);
  if (addLength > 0x7FFFFFF0u - oldLength) return false;
  BSTR joined = SysAllocStringLen(nullptr, oldLength + static_cast<UINT>(addLength));
  if (!joined) return false;  // the trace stays as it was
  if (oldLength) std::wmemcpy(joined, m_lastErrorText.Get(), oldLength);
  std::wmemcpy(joined + oldLength, text, addLength);
  m_lastErrorText.Reset(joined);
  return true;
}
