#include "tests/support/FakeController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>

#include "tests/support/AllocSeam.h"
#include "tests/support/ProcessClassFactory.h"

namespace {

std::wstring Text(BSTR b) { return b ? std::wstring(b) : std::wstring(L"<null>"); }

bool IsBstrText(BSTR b) { return b && SysStringLen(b) == std::wcslen(b); }

bool IsZeroed(const TavOutParams* out) {
  static const unsigned char zeros[sizeof(TavOutParams)] = {};
  return out && std::memcmp(out, zeros, sizeof(TavOutParams)) == 0;
}

const wchar_t* LoggedInterfaceName(REFIID iid) {
  if (InlineIsEqualGUID(iid, IID_ITavCommandService)) return L"ITavCommandService";
  if (InlineIsEqualGUID(iid, IID_ITavErrorSource)) return L"ITavErrorSource";
  return nullptr;
}

}  // namespace

// Reference counting shared by every fake. An object is never deleted before
// the fixture goes, so a release too many is counted instead of crashing.
class FakeObject {
 public:
  FakeObject(FakeController& owner, FakeKind kind, const wchar_t* name)
      : owner_(owner), kind_(kind), name_(name) {}
  virtual ~FakeObject() = default;

  FakeKind Kind() const { return kind_; }
  LONG Refs() const { return refs_; }
  virtual IUnknown* Identity() = 0;

 protected:
  // The interface answered for `iid`, or null.
  virtual void* Find(REFIID iid) = 0;

  ULONG DoAddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG DoRelease() {
    if (refs_ <= 0) {
      owner_.CountOverRelease();
      return 0;
    }
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) owner_.Log(name_ + L" freed");
    return static_cast<ULONG>(left);
  }
  HRESULT DoQuery(REFIID iid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (const wchar_t* logged = LoggedInterfaceName(iid))
      owner_.Log(name_ + L".QueryInterface(" + logged + L")");
    *ppv = Find(iid);
    if (!*ppv) {
      if (owner_.failedQueriesWriteUngiven) *ppv = owner_.Ungiven();
      return E_NOINTERFACE;
    }
    DoAddRef();
    return S_OK;
  }

  HRESULT Send(TavInParams* rip, TavOutParams* out, BSTR verb, BSTR url, BSTR attribute,
               BSTR argument) {
    owner_.Log(name_ + L".SendCommand");
    owner_.RecordSent({name_, rip, Text(verb), Text(url), Text(attribute), Text(argument), url,
                       IsBstrText(verb) && IsBstrText(attribute) && IsBstrText(argument),
                       IsZeroed(out), seam::LiveBstrs()});
    if (owner_.whileSending) owner_.whileSending(url);
    if (FAILED(owner_.sendResult)) return owner_.sendResult;
    owner_.FillAnswer(out);
    return owner_.sendResult;
  }
  HRESULT ErrorText(BSTR* text) {
    owner_.Log(name_ + L".GetErrorText");
    if (owner_.whileGivingErrorText) owner_.whileGivingErrorText();
    if (owner_.errorText && owner_.errorTextLength)
      *text = SysAllocStringLen(owner_.errorText, static_cast<UINT>(owner_.errorTextLength));
    else
      *text = owner_.errorText ? SysAllocString(owner_.errorText) : nullptr;
    return S_OK;
  }

  FakeController& owner_;

 private:
  FakeKind kind_;
  std::wstring name_;
  volatile LONG refs_ = 0;
};

#define FAKE_IUNKNOWN                                                                   \
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override { return DoQuery(iid, ppv); } \
  STDMETHOD_(ULONG, AddRef)() override { return DoAddRef(); }                           \
  STDMETHOD_(ULONG, Release)() override { return DoRelease(); }

namespace {

// The service and the domain object take commands and answer error texts
// alike; only the interface they are reached through differs.
template <class Target, const IID& kTargetId>
class FakeCommandTarget : public FakeObject, public Target, public ITavErrorSource {
 public:
  using FakeObject::FakeObject;
  FAKE_IUNKNOWN
  IUnknown* Identity() override { return static_cast<Target*>(this); }
  STDMETHOD(SendCommand)(TavInParams* rip, TavOutParams* out, BSTR verb, BSTR url,
                         BSTR attribute, BSTR argument) override {
    return Send(rip, out, verb, url, attribute, argument);
  }
  STDMETHOD(GetErrorText)(BSTR* text) override { return ErrorText(text); }

 protected:
  // Whether a query for the target's own interface is answered.
  virtual bool AnswersTarget() const { return true; }
  void* Find(REFIID iid) override {
    if (InlineIsEqualGUID(iid, IID_IUnknown)) return Identity();
    if (InlineIsEqualGUID(iid, kTargetId) && AnswersTarget()) return static_cast<Target*>(this);
    if (InlineIsEqualGUID(iid, IID_ITavErrorSource) && owner_.hasErrorSource)
      return static_cast<ITavErrorSource*>(this);
    return nullptr;
  }
};

class FakeCommandService final : public FakeCommandTarget<ITavCommandService, IID_ITavCommandService> {
 public:
  explicit FakeCommandService(FakeController& owner)
      : FakeCommandTarget(owner, FakeKind::kService, L"BSO") {}
  STDMETHOD(Ping)() override { return S_OK; }

 protected:
  bool AnswersTarget() const override { return owner_.serviceAnswersCommand; }
};

class FakeDomainObject final : public FakeCommandTarget<ITavDomainObject, IID_ITavDomainObject> {
 public:
  explicit FakeDomainObject(FakeController& owner)
      : FakeCommandTarget(owner, FakeKind::kDomainObject, L"Domain") {}
};

class FakeControllerObject : public FakeObject, public ITavControllerObject {
 public:
  explicit FakeControllerObject(FakeController& owner)
      : FakeObject(owner, FakeKind::kController, L"OB") {}
  FAKE_IUNKNOWN
  IUnknown* Identity() override { return this; }
  STDMETHOD(InitController)(BSTR name) override {
    owner_.Log(L"OB.InitController(" + Text(name) + L")");
    return owner_.initController;
  }
  STDMETHOD(CreateServiceObject)(IUnknown** service) override {
    owner_.Log(L"OB.CreateServiceObject");
    if (FAILED(owner_.createServiceObject) && owner_.serviceWritesUngivenOnFailure)
      *service = owner_.Ungiven();
    if (FAILED(owner_.createServiceObject) || owner_.serviceObjectIsNull)
      return owner_.createServiceObject;
    IUnknown* made = owner_.Make(FakeKind::kService)->Identity();
    made->AddRef();
    *service = made;
    return owner_.createServiceObject;
  }

 protected:
  void* Find(REFIID iid) override {
    if (InlineIsEqualGUID(iid, IID_IUnknown) || InlineIsEqualGUID(iid, IID_ITavControllerObject))
      return Identity();
    return nullptr;
  }
};

class FakeBinder : public FakeObject, public ITavUrlBinder {
 public:
  explicit FakeBinder(FakeController& owner) : FakeObject(owner, FakeKind::kBinder, L"Binder") {}
  FAKE_IUNKNOWN
  IUnknown* Identity() override { return this; }
  STDMETHOD(BindUrl)(long reserved, TavOutParams* out, BSTR url, REFIID riid,
                     void** ppv) override {
    const wchar_t* iidName = InlineIsEqualGUID(riid, IID_ITavDomainObject) ? L"ITavDomainObject"
                                                                          : L"other";
    owner_.Log(L"Binder.BindUrl(" + std::to_wstring(reserved) + L", " + Text(url) + L", " +
               iidName + L")");
    if (FAILED(owner_.bindUrl)) {
      if (owner_.bindWritesUncountedOnFailure)
        *ppv = owner_.Make(FakeKind::kDomainObject)->Identity();
      return owner_.bindUrl;
    }
    out->status = owner_.bindStatus;
    // Data that the caller must clear and not use.
    VariantClear(&out->data);
    out->data.vt = VT_BSTR;
    out->data.bstrVal = SysAllocString(L"bound");
    if (owner_.bindGivesObject) {
      IUnknown* made = owner_.Make(FakeKind::kDomainObject)->Identity();
      made->QueryInterface(riid, ppv);
    }
    return owner_.bindUrl;
  }

 protected:
  void* Find(REFIID iid) override {
    if (InlineIsEqualGUID(iid, IID_IUnknown) || InlineIsEqualGUID(iid, IID_ITavUrlBinder))
      return Identity();
    return nullptr;
  }
};

}  // namespace

// Makes the fake's objects of one kind, or fails with the result the test set,
// and logs which.
class FakeFactory final : public ProcessClassFactory {
 public:
  FakeFactory(FakeController& owner, FakeKind kind, const HRESULT& result, const wchar_t* name)
      : owner_(owner), kind_(kind), result_(result), name_(name) {}
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (FAILED(result_)) {
      owner_.Log(std::wstring(name_) + L" not created");
      return result_;
    }
    owner_.Log(std::wstring(name_) + L" created");
    return owner_.Make(kind_)->Identity()->QueryInterface(iid, ppv);
  }

 private:
  FakeController& owner_;
  FakeKind kind_;
  const HRESULT& result_;
  const wchar_t* name_;
};

// What a broken peer writes without giving it out. It is an error source
// too, so that a component that used it as one would be seen doing so.
class UngivenObject final : public ITavErrorSource {
 public:
  explicit UngivenObject(FakeController& owner) : owner_(owner) {}
  virtual ~UngivenObject() = default;
  STDMETHOD(QueryInterface)(REFIID, void** ppv) override {
    owner_.Log(L"Ungiven.QueryInterface");
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override {
    owner_.Log(L"Ungiven.AddRef");
    return 1;
  }
  STDMETHOD_(ULONG, Release)() override {
    owner_.Log(L"Ungiven.Release");
    return 1;
  }
  STDMETHOD(GetErrorText)(BSTR* text) override {
    owner_.Log(L"Ungiven.GetErrorText");
    *text = SysAllocString(L"ungiven text");
    return S_OK;
  }

 private:
  FakeController& owner_;
};

FakeController::FakeController(DWORD apartment)
    : comInit_(CoInitializeEx(nullptr, apartment)),
      controllerFactory_(new FakeFactory(*this, FakeKind::kController, createController, L"OB")),
      binderFactory_(new FakeFactory(*this, FakeKind::kBinder, createBinder, L"Binder")),
      ungiven_(new UngivenObject(*this)) {
  VariantInit(&answerValue_);
  registered_ =
      SUCCEEDED(CoRegisterClassObject(CLSID_TavControllerObject, controllerFactory_,
                                      CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                      &controllerCookie_)) &&
      SUCCEEDED(CoRegisterClassObject(CLSID_TavUrlBinder, binderFactory_, CLSCTX_INPROC_SERVER,
                                      REGCLS_MULTIPLEUSE, &binderCookie_));
}

FakeController::~FakeController() {
  if (controllerCookie_) CoRevokeClassObject(controllerCookie_);
  if (binderCookie_) CoRevokeClassObject(binderCookie_);
  if (SUCCEEDED(comInit_)) CoUninitialize();
  for (FakeObject* object : objects_) delete object;
  delete controllerFactory_;
  delete binderFactory_;
  delete static_cast<UngivenObject*>(ungiven_);
}

IUnknown* FakeController::Ungiven() const { return ungiven_; }

void FakeController::AnswerText(HRESULT status, const wchar_t* text) {
  answerStatus_ = status;
  answerIsText_ = true;
  answerTextIsNull_ = text == nullptr;
  answerText_ = text ? text : L"";
}

void FakeController::AnswerValue(HRESULT status, const VARIANT& value) {
  answerStatus_ = status;
  answerIsText_ = false;
  answerValue_ = value;
}

void FakeController::FillAnswer(TavOutParams* out) const {
  out->status = answerStatus_;
  VariantClear(&out->data);
  if (!answerIsText_) {
    out->data = answerValue_;
    return;
  }
  out->data.vt = VT_BSTR;
  out->data.bstrVal =
      answerTextIsNull_
          ? nullptr
          : SysAllocStringLen(answerText_.data(), static_cast<UINT>(answerText_.size()));
}

void FakeController::Log(const std::wstring& event) {
  std::lock_guard<std::mutex> hold(mutex_);
  events_.push_back(event);
}

void FakeController::RecordSent(const SentCommand& command) {
  std::lock_guard<std::mutex> hold(mutex_);
  sent_.push_back(command);
}

const SentCommand& FakeController::SentAt(size_t index) const {
  static const SentCommand kNone{};
  if (index < sent_.size()) return sent_[index];
  ADD_FAILURE() << "no command " << index << " was sent; " << sent_.size() << " were";
  return kNone;
}

const SentCommand& FakeController::LastSent() const {
  if (sent_.empty()) return SentAt(0);
  return sent_.back();
}

void FakeController::CountOverRelease() {
  std::lock_guard<std::mutex> hold(mutex_);
  ++overReleases_;
}

FakeObject* FakeController::Make(FakeKind kind) {
  FakeObject* made = nullptr;
  switch (kind) {
    case FakeKind::kController: made = new FakeControllerObject(*this); break;
    case FakeKind::kService: made = new FakeCommandService(*this); break;
    case FakeKind::kBinder: made = new FakeBinder(*this); break;
    case FakeKind::kDomainObject: made = new FakeDomainObject(*this); break;
  }
  std::lock_guard<std::mutex> hold(mutex_);
  objects_.push_back(made);
  return made;
}

int FakeController::Created(FakeKind kind) const {
  std::lock_guard<std::mutex> hold(mutex_);
  int n = 0;
  for (const FakeObject* object : objects_) n += object->Kind() == kind;
  return n;
}

int FakeController::Live(FakeKind kind) const {
  std::lock_guard<std::mutex> hold(mutex_);
  int n = 0;
  for (const FakeObject* object : objects_) n += object->Kind() == kind && object->Refs() > 0;
  return n;
}

int FakeController::LiveObjects() const {
  std::lock_guard<std::mutex> hold(mutex_);
  int n = 0;
  for (const FakeObject* object : objects_) n += object->Refs() > 0;
  return n;
}

LONG FakeController::References() const {
  std::lock_guard<std::mutex> hold(mutex_);
  LONG n = 0;
  for (const FakeObject* object : objects_) n += object->Refs();
  return n;
}

int FakeController::OverReleases() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return overReleases_;
}
