#pragma once
// An IUnknown that answers only IUnknown, counts its references and never
// deletes itself. It notes every call that reaches it after its last
// reference went, where a real object would already be gone.
#include <windows.h>
#include <unknwn.h>

#include "tests/support/FakeUnknown.h"

class CountedUnknown : public FakeUnknown<IUnknown, IID_IUnknown> {
 public:
  explicit CountedUnknown(LONG initialRefs = 1) : FakeUnknown(initialRefs) {}

  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    NoteCall();
    return FakeUnknown::QueryInterface(iid, ppv);
  }
  STDMETHOD_(ULONG, AddRef)() override {
    NoteCall();
    return FakeUnknown::AddRef();
  }
  STDMETHOD_(ULONG, Release)() override {
    NoteCall();
    const ULONG left = FakeUnknown::Release();
    if (left == 0) gone_ = true;
    return left;
  }

  int callsAfterLastRelease = 0;

 private:
  void NoteCall() {
    if (gone_) ++callsAfterLastRelease;
  }
  bool gone_ = false;
};
