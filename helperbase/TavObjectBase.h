#pragma once
// CTavObjectBase: the last-error text of a helper object and the lock that
// guards it.
#include <windows.h>
#include <oleauto.h>

#include "com/CriticalSection.h"
#include "com/ScopedBstr.h"

class CTavObjectBase {
 public:
  // Reads a copy of the text (null when there is none). Always S_OK for a
  // valid pointer: a copy that cannot be allocated reads as null.
  STDMETHOD(GetLastErrorInfo)(BSTR* pErrorText);
  // Replaces the text with a copy of `text` (null: no text). E_OUTOFMEMORY
  // when the copy cannot be made; the text is then null.
  STDMETHOD(SetLastErrorText)(const wchar_t* text);

  // E_OUTOFMEMORY when the lock could not be created: the object must not be
  // handed out.
  HRESULT ConstructionResult() const { return m_lockResult; }

 protected:
  CTavObjectBase();
  // Not virtual: objects are destroyed through their most-derived class.
  ~CTavObjectBase();
  CTavObjectBase(const CTavObjectBase&) = delete;
  CTavObjectBase& operator=(const CTavObjectBase&) = delete;

  // These run with m_lock held.
  bool ReplaceTextLocked(const wchar_t* text);
  bool AppendTextLocked(const wchar_t* text);
  // Replaces the text with `head` (null: none) directly followed by `entry`.
  bool ReplaceWithEntryLocked(const wchar_t* head, const wchar_t* entry);

  ScopedBstr m_lastErrorText;
  CComCriticalSection m_lock;

 private:
  HRESULT m_lockResult;
};
