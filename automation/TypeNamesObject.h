#pragma once
// The TypeNames collection: a snapshot of a domain's type names, read by
// index (0-based, the default member), by For Each / Enumerator through
// _NewEnum, or as one array of Variants.
#include <windows.h>
#include <oaidl.h>

#include "automation/Dispatch.h"
#include "automation/NameList.h"
#include "com/ComObject.h"
#include "com/ComObjectRoot.h"
#include "kelvaneauto.h"

class CTypeNames : public CComObjectRootEx<CComMultiThreadModel>,
                   public DispatchImpl<ITypeNames, &IID_ITypeNames>,
                   public ISupportErrorInfo {
 public:
  BEGIN_COM_MAP(CTypeNames)
  COM_INTERFACE_ENTRY(ITypeNames)
  COM_INTERFACE_ENTRY(IDispatch)
  COM_INTERFACE_ENTRY(ISupportErrorInfo)
  END_COM_MAP()

  // A new collection that owns what `names` held (`names` is left empty).
  static HRESULT Create(NameList* names, ITypeNames** collection);

  // ITypeNames
  STDMETHOD(get_Count)(long* count) override;
  STDMETHOD(get_Item)(VARIANT index, BSTR* name) override;
  STDMETHOD(get__NewEnum)(IUnknown** enumerator) override;
  STDMETHOD(ToArray)(VARIANT* names) override;

  // ISupportErrorInfo
  STDMETHOD(InterfaceSupportsErrorInfo)(REFIID iid) override;

  // Never changed after creation, so read without a lock.
  const NameList& Names() const { return m_names; }

 private:
  HRESULT RefuseIndex(HRESULT hr, const wchar_t* given);
  NameList m_names;
};
