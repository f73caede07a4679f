#pragma once
// The COM objects of the fake controller-access components: what
// fake::Components makes, registers and counts. Each call asks the owner's
// responder for its answer and, when the owner records, logs itself.
#include <windows.h>

#include <memory>

#include "tests/support/ProcessClassFactory.h"
#include "tests/support/fake/Components.h"

namespace fake {

// Reference counting shared by every fake object, exact across threads. An
// object is never deleted before the fake goes, so a release too many is
// counted instead of crashing.
class FakeObject {
 public:
  virtual ~FakeObject() = default;
  Kind TheKind() const { return kind_; }
  LONG Refs() const { return refs_; }
  virtual IUnknown* Identity() = 0;

 protected:
  FakeObject(Components& owner, Kind kind) : owner_(owner), kind_(kind) {}
  // The interface answered for `iid`, or null.
  virtual void* Find(REFIID iid) = 0;

  ULONG DoAddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG DoRelease();
  HRESULT DoQuery(REFIID iid, void** ppv);
  // Whether the responder lets this object answer one of its optional interfaces.
  bool Answers(REFIID iid) { return owner_.Responds().Answers(kind_, iid); }
  void Log(const wchar_t* method);
  HRESULT Send(TavInParams* rip, TavOutParams* out, BSTR verb, BSTR url, BSTR attribute,
               BSTR argument);
  HRESULT ErrorText(BSTR* text);
  // What a call that hands out an object of `kind` writes, as the responder said.
  void GiveOut(Give give, Kind kind, REFIID iid, void** ppv);

  Components& owner_;

 private:
  Kind kind_;
  volatile LONG refs_ = 0;
};

// A new object of `kind`, with no reference yet.
std::unique_ptr<FakeObject> NewObject(Components& owner, Kind kind);

// Makes the fake's objects of one kind, or fails with the responder's
// result, and logs which.
class FakeFactory final : public ProcessClassFactory {
 public:
  FakeFactory(Components& owner, Kind kind) : owner_(owner), kind_(kind) {}
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** ppv) override;

 private:
  Components& owner_;
  Kind kind_;
};

// What a broken peer writes without giving it out. It is an error source
// too, so that a component that used it as one would be seen doing so.
class UngivenObject final : public ITavErrorSource {
 public:
  explicit UngivenObject(Components& owner) : owner_(owner) {}
  virtual ~UngivenObject() = default;
  STDMETHOD(QueryInterface)(REFIID, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(GetErrorText)(BSTR* text) override;

 private:
  void Log(const wchar_t* event);
  Components& owner_;
};

}  // namespace fake
