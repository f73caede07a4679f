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

// A new string of `head` (its first `headLength` units) followed by `tail`;
// null when memory runs out.
static BSTR Joined(const wchar_t* head, size_t headLength, const wchar_t* tail) {
  const size_t tailLength = wcslen(tail);
  if (headLength > 0x7FFFFFF0u || tailLength > 0x7FFFFFF0u - headLength) return nullptr;
  BSTR joined = SysAllocStringLen(nullptr, static_cast<UINT>(headLength + tailLength));
  if (!joined) return nullptr;
  if (headLength) std::wmemcpy(joined, head, headLength);
  std::wmemcpy(joined + headLength, tail, tailLength);
  return joined;
}

bool CTavObjectBase::AppendTextLocked(const wchar_t* text) {
  // The trace is a text up to its first null; a controller's string may hold
  // more after one, and what is appended must follow what a reader sees.
  const wchar_t* stored = m_lastErrorText.Get();
  BSTR joined = Joined(stored, stored ? wcslen(stored) : 0, text);
  if (!joined) return false;  // the trace stays as it was
  m_lastErrorText.Reset(joined);
  return true;
}

bool CTavObjectBase::ReplaceWithEntryLocked(const wchar_t* head, const wchar_t* entry) {
  // One string, so that a head is never stored without its location entry.
  BSTR joined = Joined(head, head ? wcslen(head) : 0, entry);
  m_lastErrorText.Reset(joined);  // null when memory ran out
  return joined != nullptr;
}
