#pragma once
// The IUnknown of a test's fake of one interface: it answers IUnknown and
// that interface, and counts its references from any thread. It never
// deletes itself, so on a test's stack (or as a global) Refs() tells whether
// anyone kept or dropped a reference; OnHeap<Fake> is a fake made by new
// that deletes itself with its last reference. It starts with one
// reference, its maker's, unless told otherwise.
//
//   class FakeNames : public FakeUnknown<IEnumTypeNames, IID_IEnumTypeNames> { ... };
//   FakeNames onStack(3);
//   IEnumTypeNames* handedOut = new OnHeap<FakeNames>(3);
#include <windows.h>
#include <unknwn.h>

template <class Interface, const IID& kInterfaceId>
class FakeUnknown : public Interface {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!InlineIsEqualGUID(iid, IID_IUnknown) && !InlineIsEqualGUID(iid, kInterfaceId))
      return E_NOINTERFACE;
    *ppv = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(InterlockedDecrement(&refs_)); }

  LONG Refs() const { return InterlockedCompareExchange(const_cast<volatile LONG*>(&refs_), 0, 0); }

 protected:
  explicit FakeUnknown(LONG initialRefs = 1) : refs_(initialRefs) {}
  virtual ~FakeUnknown() = default;
  FakeUnknown(const FakeUnknown&) = delete;
  FakeUnknown& operator=(const FakeUnknown&) = delete;

 private:
  volatile LONG refs_;
};

// A fake made by new, deleted with its last reference: what a peer that may
// let go after the test's scope is handed.
template <class Fake>
class OnHeap final : public Fake {
 public:
  using Fake::Fake;
  STDMETHOD_(ULONG, Release)() override {
    const ULONG left = Fake::Release();
    if (left == 0) delete this;
    return left;
  }
};
