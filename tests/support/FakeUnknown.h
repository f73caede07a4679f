#pragma once
// The IUnknown of a test's fake of one interface: it answers IUnknown and
// that interface, and counts its references from any thread. Made on the
// heap it deletes itself with its last reference; on a test's stack (or as a
// global) it never does, so Refs() tells whether anyone kept or dropped one.
// It starts with one reference, its maker's.
//
//   class FakeNames : public FakeUnknown<IEnumTypeNames, IID_IEnumTypeNames> { ... };
#include <windows.h>
#include <unknwn.h>

enum class FakeLifetime { kOnStack, kOnHeap };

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
  STDMETHOD_(ULONG, Release)() override {
    const LONG refs = InterlockedDecrement(&refs_);
    if (refs == 0 && lifetime_ == FakeLifetime::kOnHeap) delete this;
    return static_cast<ULONG>(refs);
  }

  LONG Refs() const { return InterlockedCompareExchange(const_cast<volatile LONG*>(&refs_), 0, 0); }

 protected:
  explicit FakeUnknown(FakeLifetime lifetime = FakeLifetime::kOnStack) : lifetime_(lifetime) {}
  virtual ~FakeUnknown() = default;
  FakeUnknown(const FakeUnknown&) = delete;
  FakeUnknown& operator=(const FakeUnknown&) = delete;

 private:
  volatile LONG refs_ = 1;
  const FakeLifetime lifetime_;
};
