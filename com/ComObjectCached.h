#pragma once
// CComObjectCached<T>: an object that a module keeps in a cache for its whole
// life, such as its class object. The cache's own reference does not keep the
// module loaded; every reference beyond it does, as one module lock.
#include <new>

#include "com/ComModule.h"
#include "com/ComObjectRoot.h"

template <class Base>
class CComObjectCached : public Base {
 public:
  CComObjectCached() = default;

  virtual ~CComObjectCached() {
    this->m_dwRef = kDestructionRefCount;
    this->FinalRelease();
  }

  STDMETHOD_(ULONG, AddRef)() override {
    ULONG count = this->InternalAddRef();
    if (count == 2) g_module.Lock();  // the first reference beyond the cache's
    return count;
  }
  STDMETHOD_(ULONG, Release)() override {
    ULONG count = this->InternalRelease();
    if (count == 0) {
      delete this;
    } else if (count == 1) {
      g_module.Unlock();  // only the cache's reference is left
    }
    return count;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    return this->InternalQueryInterface(iid, ppv);
  }

  // Makes an object with a count of 0; see ConstructComObject.
  static HRESULT CreateInstance(CComObjectCached<Base>** pp) { return ConstructComObject(pp); }
};
