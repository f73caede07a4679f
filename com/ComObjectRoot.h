#pragma once
// The object root and the table-driven QueryInterface that every COM class of
// the module is built on.
#include <windows.h>
#include <unknwn.h>
#include <climits>
#include <new>

#include "com/CriticalSection.h"

// Free-threaded model: counts change only by interlocked operations.
struct CComMultiThreadModel {
  static ULONG Increment(volatile LONG* p) { return InterlockedIncrement(p); }
  static ULONG Decrement(volatile LONG* p) { return InterlockedDecrement(p); }
};

// The count a destroyed object is parked at, so that AddRef/Release pairs
// reaching it during destruction cannot bring it to zero a second time.
constexpr LONG kDestructionRefCount = -(LONG_MAX / 2);  // 0xC0000001

// One entry of an interface map: the IID and where the interface lives in
// the class.
struct ComMapEntry {
  const IID* piid;
  DWORD_PTR offset;
};

// Looks `iid` up in a map. IUnknown is answered with the first entry, so every
// interface of an object yields the same identity.
inline HRESULT ComMapQueryInterface(void* pThis, const ComMapEntry* entries, REFIID iid,
                                    void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  const ComMapEntry* found = nullptr;
  if (InlineIsEqualGUID(iid, IID_IUnknown)) {
    found = entries;
  } else {
    for (const ComMapEntry* e = entries; e->piid; ++e) {
      if (InlineIsEqualGUID(iid, *e->piid)) {
        found = e;
        break;
      }
    }
  }
  if (!found || !found->piid) return E_NOINTERFACE;
  IUnknown* unk = reinterpret_cast<IUnknown*>(reinterpret_cast<BYTE*>(pThis) + found->offset);
  unk->AddRef();  // through the interface: a contained object forwards to its outer unknown
  *ppv = unk;
  return S_OK;
}

#define KELVANE_OFFSET_OF_BASE(Base, Derived) \
  (reinterpret_cast<DWORD_PTR>(static_cast<Base*>(reinterpret_cast<Derived*>(8))) - 8)

// BEGIN_COM_MAP(CMyClass) COM_INTERFACE_ENTRY(IMine) ... END_COM_MAP()
#define BEGIN_COM_MAP(Class)                               \
 public:                                                   \
  typedef Class ComMapClass;                               \
  static const ComMapEntry* ComMapEntries() {              \
    static const ComMapEntry entries[] = {
#define COM_INTERFACE_ENTRY(Interface) \
  {&IID_##Interface, KELVANE_OFFSET_OF_BASE(Interface, ComMapClass)},
#define END_COM_MAP()                                                      \
  {nullptr, 0}                                                             \
  }                                                                        \
  ;                                                                        \
  return entries;                                                          \
  }                                                                        \
  HRESULT InternalQueryInterface(REFIID iid, void** ppv) {                 \
    return ComMapQueryInterface(this, ComMapEntries(), iid, ppv);          \
  }

// What a creation that did not answer S_OK returns: its failure, or
// E_UNEXPECTED for any other success code. Only S_OK hands out an object, so
// no caller is ever told of success without one.
inline HRESULT CreationFailure(HRESULT hr) { return FAILED(hr) ? hr : E_UNEXPECTED; }

// Allocates and constructs a most-derived object with a count of 0: the
// count is held at 1 while the root's critical section and the class's
// FinalConstruct run, and anything but S_OK destroys the object at once.
// The caller takes the first reference by QueryInterface, or deletes the
// object directly, never by Release.
template <class Object>
HRESULT ConstructComObject(Object** pp) {
  if (!pp) return E_POINTER;
  *pp = nullptr;
  Object* p = new (std::nothrow) Object();
  if (!p) return E_OUTOFMEMORY;
  p->InternalFinalConstructAddRef();
  HRESULT hr = p->InitialConstruct();
  if (hr == S_OK) hr = p->FinalConstruct();
  p->InternalFinalConstructRelease();
  if (hr != S_OK) {
    delete p;
    return CreationFailure(hr);
  }
  *pp = p;
  return S_OK;
}

// The root every COM class derives from: the reference count (or, inside an
// aggregate, the outer unknown) and a critical section that the class may
// use for its own state.
template <class ThreadModel>
class CComObjectRootEx {
 public:
  CComObjectRootEx() : m_dwRef(0) {}

  // Creation hooks, run by the creators with the count held at 1.
  HRESULT InitialConstruct() { return m_critsec.Init(); }
  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}

  void InternalFinalConstructAddRef() { InternalAddRef(); }
  void InternalFinalConstructRelease() { InternalRelease(); }

  ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
  ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }

  ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
  ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
  HRESULT OuterQueryInterface(REFIID iid, void** ppv) {
    return m_pOuterUnknown->QueryInterface(iid, ppv);
  }


  union {
    volatile LONG m_dwRef;
    IUnknown* m_pOuterUnknown;
  };

 protected:
  CComCriticalSection m_critsec;
};
