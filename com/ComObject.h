#pragma once
// CComObject<T>: a standalone COM object whose IUnknown acts on itself. It
// holds one module lock for its whole life, up to the very end of it.
#include <new>

#include "com/ComModuleLock.h"
#include "com/ComObjectRoot.h"

// The lock is the first base, empty: T still starts the object.
template <class Base>
class CComObject : private ComModuleLock, public Base {
 public:
  explicit CComObject(void* = nullptr) {}

  // Destruction: park the count, then the bases and fields go in reverse
  // order of their construction, and the module lock is given back last.
  // (Giving it back first let a host unload the module while the fields'
  // release still ran its code.)
  virtual ~CComObject() {
    this->m_dwRef = kDestructionRefCount;
    this->FinalRelease();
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
