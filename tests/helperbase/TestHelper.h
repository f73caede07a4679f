#pragma once
// A minimal helper component for tests: CTavHelperBase on our COM root, with
// the protected trace helpers made reachable.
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
};

typedef CComObject<CTestHelper> TestHelper;
