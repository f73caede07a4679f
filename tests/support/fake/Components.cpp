#include "tests/support/fake/Components.h"

#include <cstring>
#include <cwchar>
#include <utility>

#include "com/ComPtr.h"
#include "tests/support/ProcessClassFactory.h"
#include "tests/support/fake/Delivery.h"

namespace fake {
namespace {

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

const wchar_t* NameOf(Kind kind) {
  switch (kind) {
    case Kind::kController: return L"OB";
    case Kind::kService: return L"BSO";
    case Kind::kBinder: return L"Binder";
    case Kind::kDomainObject: break;
  }
  return L"Domain";
}

}  // namespace

// Reference counting shared by every fake object, exact across threads. An
// object is never deleted before the fake goes, so a release too many is
// counted instead of crashing.
class FakeObject {
 public:
  FakeObject(Components& owner, Kind kind) : owner_(owner), kind_(kind) {}
  virtual ~FakeObject() = default;

  Kind TheKind() const { return kind_; }
  LONG Refs() const { return refs_; }
  virtual IUnknown* Identity() = 0;

 protected:
  // The interface answered for `iid`, or null.
  virtual void* Find(REFIID iid) = 0;

  ULONG DoAddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG DoRelease() {
    const LONG left = InterlockedDecrement(&refs_);
    if (left < 0) {
      InterlockedIncrement(&refs_);
      owner_.CountOverRelease();
      return 0;
    }
    if (left == 0 && owner_.Recording()) owner_.Log(std::wstring(NameOf(kind_)) + L" freed");
    return static_cast<ULONG>(left);
  }
  HRESULT DoQuery(REFIID iid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (owner_.Recording())
      if (const wchar_t* logged = LoggedInterfaceName(iid))
        owner_.Log(std::wstring(NameOf(kind_)) + L".QueryInterface(" + logged + L")");
    *ppv = Find(iid);
    if (!*ppv) {
      if (owner_.Responds().RefusedQueryWritesUngiven()) *ppv = owner_.Ungiven();
      return E_NOINTERFACE;
    }
    DoAddRef();
    return S_OK;
  }
  // Whether the responder lets this object answer one of its optional interfaces.
  bool Answers(REFIID iid) { return owner_.Responds().Answers(kind_, iid); }
  void Log(const wchar_t* method) {
    if (owner_.Recording()) owner_.Log(std::wstring(NameOf(kind_)) + L"." + method);
  }

  HRESULT Send(TavInParams* rip, TavOutParams* out, BSTR verb, BSTR url, BSTR attribute,
               BSTR argument) {
    if (owner_.Recording()) {
      Log(L"SendCommand");
      owner_.RecordSent({NameOf(kind_), rip, Shown(verb), Shown(url), Shown(attribute),
                         Shown(argument), url,
                         IsBstrText(verb) && IsBstrText(attribute) && IsBstrText(argument),
                         IsZeroed(out), owner_.LiveStrings()});
    }
    const Answer answer = owner_.Responds().SendCommand({kind_, rip, verb, url, attribute, argument});
    return Respond(owner_, answer, rip, out);
  }
  HRESULT ErrorText(BSTR* text) {
    if (!text) return E_POINTER;
    Log(L"GetErrorText");
    *text = nullptr;
    return owner_.Responds().GetErrorText(kind_, text);
  }
  // What a call that hands out an object of `kind` writes, as the responder said.
  void GiveOut(Give give, Kind kind, REFIID iid, void** ppv) {
    if (give == Give::kUngiven) *ppv = owner_.Ungiven();
    if (give == Give::kUncounted) *ppv = owner_.Make(kind)->Identity();
    if (give == Give::kObject) owner_.Make(kind)->Identity()->QueryInterface(iid, ppv);
  }

  Components& owner_;

 private:
  Kind kind_;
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
class CommandTarget : public FakeObject, public Target, public ITavErrorSource {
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
  void* Find(REFIID iid) override {
    if (InlineIsEqualGUID(iid, IID_IUnknown)) return Identity();
    if (InlineIsEqualGUID(iid, kTargetId) && Answers(iid)) return static_cast<Target*>(this);
    if (InlineIsEqualGUID(iid, IID_ITavErrorSource) && Answers(iid))
      return static_cast<ITavErrorSource*>(this);
    return nullptr;
  }
};

class CommandService final : public CommandTarget<ITavCommandService, IID_ITavCommandService> {
 public:
  explicit CommandService(Components& owner) : CommandTarget(owner, Kind::kService) {}
  STDMETHOD(Ping)() override { return S_OK; }
};

class DomainObject final : public CommandTarget<ITavDomainObject, IID_ITavDomainObject> {
 public:
  explicit DomainObject(Components& owner) : CommandTarget(owner, Kind::kDomainObject) {}
};

// An object reached through one interface only.
template <class Interface, const IID& kInterfaceId>
class SoleInterface : public FakeObject, public Interface {
 public:
  using FakeObject::FakeObject;
  FAKE_IUNKNOWN
  IUnknown* Identity() override { return static_cast<Interface*>(this); }

 protected:
  void* Find(REFIID iid) override {
    const bool mine = InlineIsEqualGUID(iid, IID_IUnknown) || InlineIsEqualGUID(iid, kInterfaceId);
    return mine ? Identity() : nullptr;
  }
};

class ControllerObject final : public SoleInterface<ITavControllerObject, IID_ITavControllerObject> {
 public:
  explicit ControllerObject(Components& owner) : SoleInterface(owner, Kind::kController) {}
  STDMETHOD(InitController)(BSTR name) override {
    if (owner_.Recording()) owner_.Log(L"OB.InitController(" + Shown(name) + L")");
    return owner_.Responds().InitController(name);
  }
  STDMETHOD(CreateServiceObject)(IUnknown** service) override {
    Log(L"CreateServiceObject");
    const Handout handout = owner_.Responds().CreateServiceObject();
    const bool gives = FAILED(handout.result) ? handout.give == Give::kUngiven
                                              : handout.give != Give::kNothing;
    if (gives) GiveOut(handout.give, Kind::kService, IID_IUnknown, reinterpret_cast<void**>(service));
    return handout.result;
  }
};

class UrlBinder final : public SoleInterface<ITavUrlBinder, IID_ITavUrlBinder> {
 public:
  explicit UrlBinder(Components& owner) : SoleInterface(owner, Kind::kBinder) {}
  STDMETHOD(BindUrl)(long reserved, TavOutParams* out, BSTR url, REFIID riid, void** ppv) override {
    if (owner_.Recording()) {
      const wchar_t* iidName = InlineIsEqualGUID(riid, IID_ITavDomainObject) ? L"ITavDomainObject"
                                                                            : L"other";
      owner_.Log(L"Binder.BindUrl(" + std::to_wstring(reserved) + L", " + Shown(url) + L", " +
                 iidName + L")");
    }
    const Binding binding = owner_.Responds().BindUrl(reserved, url);
    if (FAILED(binding.result)) {
      if (binding.give == Give::kUncounted) GiveOut(binding.give, Kind::kDomainObject, riid, ppv);
      return binding.result;
    }
    out->status = binding.status;
    if (binding.data) {
      // Data that the caller must clear and not use.
      VariantClear(&out->data);
      out->data.vt = VT_BSTR;
      out->data.bstrVal = SysAllocString(binding.data);
    }
    if (binding.give == Give::kObject) GiveOut(binding.give, Kind::kDomainObject, riid, ppv);
    return binding.result;
  }
};

}  // namespace

// Makes the fake's objects of one kind, or fails with the responder's
// result, and logs which.
class FakeFactory final : public ProcessClassFactory {
 public:
  FakeFactory(Components& owner, Kind kind) : owner_(owner), kind_(kind) {}
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    const HRESULT result = owner_.Responds().Create(kind_);
    if (owner_.Recording())
      owner_.Log(std::wstring(NameOf(kind_)) + (FAILED(result) ? L" not created" : L" created"));
    if (FAILED(result)) return result;
    return owner_.Make(kind_)->Identity()->QueryInterface(iid, ppv);
  }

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
  STDMETHOD(QueryInterface)(REFIID, void** ppv) override {
    Log(L"Ungiven.QueryInterface");
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override {
    Log(L"Ungiven.AddRef");
    return 1;
  }
  STDMETHOD_(ULONG, Release)() override {
    Log(L"Ungiven.Release");
    return 1;
  }
  STDMETHOD(GetErrorText)(BSTR* text) override {
    Log(L"Ungiven.GetErrorText");
    *text = SysAllocString(L"ungiven text");
    return S_OK;
  }

 private:
  void Log(const wchar_t* event) {
    if (owner_.Recording()) owner_.Log(event);
  }
  Components& owner_;
};

Components::Components(Responder& responder, const Setup& setup)
    : responder_(responder),
      recording_(setup.record),
      liveStrings_(setup.liveStrings),
      controllerFactory_(new FakeFactory(*this, Kind::kController)),
      binderFactory_(new FakeFactory(*this, Kind::kBinder)),
      ungiven_(new UngivenObject(*this)) {
  if (setup.apartment) apartment_.emplace(*setup.apartment);
  registered_ = SUCCEEDED(CoRegisterClassObject(CLSID_TavControllerObject, controllerFactory_.get(),
                                                CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                                &controllerCookie_)) &&
                SUCCEEDED(CoRegisterClassObject(CLSID_TavUrlBinder, binderFactory_.get(),
                                                CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                                &binderCookie_));
}

Components::~Components() {
  WaitForDeliveries();
  if (controllerCookie_) CoRevokeClassObject(controllerCookie_);
  if (binderCookie_) CoRevokeClassObject(binderCookie_);
  apartment_.reset();
}

IUnknown* Components::Ungiven() const { return ungiven_.get(); }

ITavDomainObject* Components::NewDomainObject() {
  ITavDomainObject* made = nullptr;
  Make(Kind::kDomainObject)->Identity()->QueryInterface(IID_ITavDomainObject,
                                                        reinterpret_cast<void**>(&made));
  return made;
}

void Components::Log(std::wstring event) { record_.Log(std::move(event)); }

void Components::RecordSent(SentCommand command) { record_.Add(std::move(command)); }

FakeObject* Components::Make(Kind kind) {
  std::unique_ptr<FakeObject> made;
  switch (kind) {
    case Kind::kController: made.reset(new ControllerObject(*this)); break;
    case Kind::kService: made.reset(new CommandService(*this)); break;
    case Kind::kBinder: made.reset(new UrlBinder(*this)); break;
    case Kind::kDomainObject: made.reset(new DomainObject(*this)); break;
  }
  std::lock_guard<std::mutex> hold(mutex_);
  objects_.push_back(std::move(made));
  return objects_.back().get();
}

void Components::DeliverLater(std::thread delivery) {
  std::lock_guard<std::mutex> hold(mutex_);
  deliveries_.push_back(std::move(delivery));
}

void Components::WaitForDeliveries() {
  for (;;) {
    std::vector<std::thread> running;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      running.swap(deliveries_);
    }
    if (running.empty()) return;
    for (std::thread& delivery : running) delivery.join();
  }
}

int Components::Created(Kind kind) const {
  std::lock_guard<std::mutex> hold(mutex_);
  int n = 0;
  for (const auto& object : objects_) n += object->TheKind() == kind;
  return n;
}

int Components::Live(Kind kind) const {
  std::lock_guard<std::mutex> hold(mutex_);
  int n = 0;
  for (const auto& object : objects_) n += object->TheKind() == kind && object->Refs() > 0;
  return n;
}

int Components::LiveObjects() const {
  std::lock_guard<std::mutex> hold(mutex_);
  int n = 0;
  for (const auto& object : objects_) n += object->Refs() > 0;
  return n;
}

LONG Components::References() const {
  std::lock_guard<std::mutex> hold(mutex_);
  LONG n = 0;
  for (const auto& object : objects_) n += object->Refs();
  return n;
}

}  // namespace fake
