#pragma once
// IEnumVARIANT over a TypeNames collection: each name as a new String in a
// Variant. It keeps the collection alive; its position is its own.
#include <windows.h>
#include <oaidl.h>

#include "automation/TypeNamesObject.h"
#include "com/ComPtr.h"

class CNameEnum : public CComObjectRootEx<CComMultiThreadModel>, public IEnumVARIANT {
 public:
  BEGIN_COM_MAP(CNameEnum)
  COM_INTERFACE_ENTRY(IEnumVARIANT)
  END_COM_MAP()

  static HRESULT Create(CTypeNames* collection, ULONG position, IEnumVARIANT** enumerator);

  STDMETHOD(Next)(ULONG count, VARIANT* items, ULONG* fetched) override;
  STDMETHOD(Skip)(ULONG count) override;
  STDMETHOD(Reset)() override;
  STDMETHOD(Clone)(IEnumVARIANT** copy) override;

 private:
  ComPtr<ITypeNames> m_keep;  // the collection, alive while this is
  CTypeNames* m_collection = nullptr;
  ULONG m_position = 0;       // under the root's lock
};
