#pragma once
// Aggregation: CComAggObject<T> is the inner object of an aggregate. Its own
// table (the inner unknown) keeps the aggregate's count; the contained T
// forwards every IUnknown call to the outer unknown, so clients of the
// aggregate never see the inner identity.
#include <new>

#include "com/ComModuleLock.h"
#include "com/ComObjectRoot.h"

template <class Base>
class CComContainedObject : public Base {
 public:
  explicit CComContainedObject(void* outer) { this->m_pOuterUnknown = static_cast<IUnknown*>(outer); }

  STDMETHOD_(ULONG, AddRef)() override { return this->OuterAddRef(); }
  STDMETHOD_(ULONG, Release)() override { return this->OuterRelease(); }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    return this->OuterQueryInterface(iid, ppv);
  }
};

template <class Contained>
class CComAggObject : public IUnknown {
 public:
  explicit CComAggObject(void* outer) : m_contained(outer) {}

  // The module lock, declared first, goes back after the contained object.
  virtual ~CComAggObject() {
    m_dwRef = kDestructionRefCount;
    m_contained.FinalRelease();
  }

  STDMETHOD_(ULONG, AddRef)() override { return InterlockedIncrement(&m_dwRef); }
  STDMETHOD_(ULONG, Release)() override {
    ULONG count = InterlockedDecrement(&m_dwRef);
    if (count == 0) delete this;
    return count;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (InlineIsEqualGUID(iid, IID_IUnknown)) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return m_contained.InternalQueryInterface(iid, ppv);
  }

  // Makes an aggregate with a count of 0; see CComObject::CreateInstance.
  static HRESULT CreateInstance(IUnknown* outer, CComAggObject<Contained>** pp) {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    CComAggObject<Contained>* p = new (std::nothrow) CComAggObject<Contained>(outer);
    if (!p) return E_OUTOFMEMORY;
    HRESULT hr = p->m_contained.InitialConstruct();
    if (hr == S_OK) hr = p->m_contained.FinalConstruct();
    if (hr != S_OK) {
      delete p;
      return CreationFailure(hr);
    }
    *pp = p;
    return S_OK;
  }

 private:
  ComModuleLock m_moduleLock;
  volatile LONG m_dwRef = 0;
  CComContainedObject<Contained> m_contained;
};
