#pragma once
// CComClassFactory: the class object through which a module's instances are
// made. It holds the instance creator of its class-table entry.
#include <memory>

#include "com/ComClassTable.h"
#include "com/ComObjectCached.h"
#include "com/ComObjectRoot.h"
#include "com/HandOut.h"
#include "com/ReturnIfFailed.h"

class CComClassFactory : public CComObjectRootEx<CComMultiThreadModel>, public IClassFactory {
 public:
  BEGIN_COM_MAP(CComClassFactory)
  COM_INTERFACE_ENTRY(IClassFactory)
  END_COM_MAP()

  void SetCreator(ComInstanceCreator creator) { m_creator = creator; }

  // Aggregation is offered only through IUnknown, as COM requires.
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) override;
  // Not checked against going below zero: see CComModule::Unlock.
  STDMETHOD(LockServer)(BOOL lock) override;

 private:
  ComInstanceCreator m_creator = nullptr;
};

// A class-object creator: a CComObjectCached<Factory> bound to
// `instanceCreator`, handed out as `riid`; destroyed again if that fails.
template <class Factory>
HRESULT CreateCachedClassObject(ComInstanceCreator instanceCreator, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  std::unique_ptr<CComObjectCached<Factory>> factory;
  RETURN_IF_FAILED(MakeUnhanded(&factory));
  factory->SetCreator(instanceCreator);
  const HRESULT hr = HandOut(&factory, riid, ppv);
  return hr == S_OK ? S_OK : CreationFailure(hr);
}

// The class-object creator of an ordinary class-table entry.
HRESULT CreateCachedClassFactory(ComInstanceCreator instanceCreator, REFIID riid, void** ppv);
