#pragma once
// An IUnknown that answers only IUnknown, counts its references and never
// deletes itself. It notes every call that reaches it after its last
// reference went, where a real object would already be gone.
#include <windows.h>
#include <unknwn.h>

class CountedUnknown : public IUnknown {
 public:
  explicit CountedUnknown(ULONG initialRefs = 1) : refs(initialRefs) {}

  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    NoteCall();
    *ppv = nullptr;
    if (!InlineIsEqualGUID(iid, IID_IUnknown)) return E_NOINTERFACE;
    *ppv = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override {
    NoteCall();
    return ++refs;
  }
  STDMETHOD_(ULONG, Release)() override {
    NoteCall();
    if (--refs == 0) gone_ = true;
    return refs;
  }

  ULONG refs;
  int callsAfterLastRelease = 0;

 private:
  void NoteCall() {
    if (gone_) ++callsAfterLastRelease;
  }
  bool gone_ = false;
};
