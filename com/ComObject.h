#pragma once
// CComObject<T>: a standalone COM object whose IUnknown acts on itself. It
// holds one module lock for its whole life.
#include <new>

#include "com/ComModule.h"
#include "com/ComObjectRoot.h"

template <class Base>
class CComObject : public Base {
 public:
  explicit CComObject(void* = nullptr) { g_module.Lock(); }

  // Destruction: park the count, give the module lock back, then the bases
  // and fields go in reverse order of their construction.
  virtual ~CComObject() {
    this->m_dwRef = kDestructionRefCount;
    this->FinalRelease();
    g_module.Unlock();
  }

  STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
  STDMETHOD_(ULONG, Release)() override {
    ULONG count = this->InternalRelease();
    if (count == 0) delete this;
    return count;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    return this->InternalQueryInterface(iid, ppv);
  }

  // Makes an object with a count of 0; see ConstructComObject.
  static HRESULT CreateInstance(CComObject<Base>** pp) { return ConstructComObject(pp); }
};
