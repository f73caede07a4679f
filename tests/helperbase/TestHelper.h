#pragma once
// A minimal helper component for tests: CTavHelperBase on our COM root, with
// the protected trace helpers made reachable, and a look at its lock and at
// the string it stores.
#include <windows.h>

#include "com/ComObject.h"
#include "com/ComObjectRoot.h"
#include "helperbase/TavHelperBase.h"

class CTestHelper : public CComObjectRootEx<CComMultiThreadModel>, public CTavHelperBase {
 public:
  BEGIN_COM_MAP(CTestHelper)
  COM_INTERFACE_ENTRY(ITavHelperBase)
  END_COM_MAP()

  using CTavHelperBase::AppendErrorLocation;
  using CTavHelperBase::CompleteRequest;
  using CTavHelperBase::RecordCommandError;
  using CTavHelperBase::RecordError;
  using CTavHelperBase::RecordResultError;
  using CTavHelperBase::SourceFileName;
  ITavBase* AsBase() { return this; }

  // Whether the calling thread holds the trace's lock.
  bool LockHeldHere() {
    // CComCriticalSection keeps its CRITICAL_SECTION as its first member.
    const CRITICAL_SECTION& section = *reinterpret_cast<const CRITICAL_SECTION*>(&m_lock);
    return section.RecursionCount > 0 &&
           section.OwningThread == reinterpret_cast<HANDLE>(
                                       static_cast<ULONG_PTR>(GetCurrentThreadId()));
  }
  // The very string the trace holds.
  BSTR StoredText() const { return m_lastErrorText.Get(); }
};

typedef CComObject<CTestHelper> TestHelper;
