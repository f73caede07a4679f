#pragma once
// TavEnum: an enumerator as a COM class. It adds the reference count, the
// interface map and, for in-process code, read access to the storage
// without copies. CComObject<TavEnum<...>> is what gets created; it holds a
// module lock for the enumerator's whole life and no reference to whoever
// made it.
#include "com/ComObjectRoot.h"
#include "enumerator/TavEnumImpl.h"
#include "kelvane.h"

template <class Base, const IID* piid, class T, class CopyPolicy, class SortPolicy,
          class FilterPolicy, class ThreadModel>
class TavEnum : public TavEnumImpl<Base, piid, T, CopyPolicy, SortPolicy, FilterPolicy>,
                public CComObjectRootEx<ThreadModel>,
                public ITavEnumInternal {
 public:
  BEGIN_COM_MAP(TavEnum)
  {piid, KELVANE_OFFSET_OF_BASE(Base, ComMapClass)},  // the first entry answers IUnknown
  COM_INTERFACE_ENTRY(ITavEnumInternal)
  END_COM_MAP()

  // The count of all stored elements and the storage itself, in its current
  // order, whatever the filter and the position. The elements stay the
  // enumerator's: readable only while the caller holds a reference.
  STDMETHOD(GetItems)(ULONG* pCount, T** ppFirst) override {
    if (pCount) *pCount = static_cast<ULONG>(this->Count());
    if (ppFirst) *ppFirst = this->m_first;
    return S_OK;
  }
};
