#pragma once
// CComObject<T>: a standalone COM object whose IUnknown acts on itself. It
// holds one module lock for its whole life.
#include <new>

#include "com/ComModule.h"
#include "com/ComObjectRoot.h"

template <class Base>
class CComObject : public Base {
 public:
  typedef Base _BaseClass;

  explicit CComObject(void* = nullptr) { _Module.Lock(); }

  // Destruction: park the count, give the module lock back, then the bases
  // and fields go in reverse order of their construction.
  virtual ~CComObject() {
    this->m_dwRef = kDestructionRefCount;
    this->FinalRelease();
    _Module.Unlock();
  }

  STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
  STDMETHOD_(ULONG, Release)() override {
    ULONG count = this->InternalRelease();
    if (count == 0) delete this;
    return count;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    return this->_InternalQueryInterface(iid, ppv);
  }

  // Makes an object with a count of 0. The caller either takes the first
  // reference by QueryInterface or deletes the object directly.
  static HRESULT CreateInstance(CComObject<Base>** pp) {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    CComObject<Base>* p = new (std::nothrow) CComObject<Base>();
    if (!p) return E_OUTOFMEMORY;
    p->SetVoid(nullptr);
    p->InternalFinalConstructAddRef();
    HRESULT hr = p->_AtlInitialConstruct();
    if (hr == S_OK) hr = p->FinalConstruct();
    p->InternalFinalConstructRelease();
    if (hr != S_OK) {
      delete p;
      return hr;
    }
    *pp = p;
    return S_OK;
  }
};
