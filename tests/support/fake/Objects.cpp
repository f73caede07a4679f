/*
 * Implements the COM objects that the component talks to, on top of one shared reference count and
 * query routine. A call logs itself if the owner records, asks the responder what to answer, and
 * then writes that answer or hands out a further object made by the owner. The controller hands
 * out the service this way, and the binder the domain object. A class supplies Find and Identity,
 * while FakeObject does the counting, so a change to the counting rules reaches them all.
 */
#include "tests/support/fake/Objects.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "tests/support/fake/Delivery.h"

namespace fake {
namespace {

// False for null and for text with an embedded null: three units "a", 0, "b" have a BSTR length of
// 3 but a wcslen of 1.
bool IsBstrText(BSTR b) { return b && SysStringLen(b) == std::wcslen(b); }

// Compares raw bytes, padding included, so the caller must have cleared the whole structure and
// not just its fields.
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

ULONG FakeObject::DoRelease() {
  const LONG left = InterlockedDecrement(&refs_);
  if (left < 0) {
    // A release at 0 gives -1; the count is put back to 0 so that a later AddRef starts from the
    // right value, and the extra release is tallied with the owner.
    InterlockedIncrement(&refs_);
    owner_.CountOverRelease();
    return 0;
  }
  if (left == 0 && owner_.Recording()) owner_.Log(std::wstring(NameOf(kind_)) + L" freed");
  return static_cast<ULONG>(left);
}

HRESULT FakeObject::DoQuery(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (owner_.Recording())
    if (const wchar_t* logged = LoggedInterfaceName(iid))
      owner_.Log(std::wstring(NameOf(kind_)) + L".QueryInterface(" + logged + L")");
  *ppv = Find(iid);
  if (!*ppv) {
    // The pointer is written together with the failure code and without a reference, so a client
    // that uses it despite the failure shows up in the log.
    if (owner_.Responds().RefusedQueryWritesUngiven()) *ppv = owner_.Ungiven();
    return E_NOINTERFACE;
  }
  DoAddRef();
  return S_OK;
}

void FakeObject::Log(const wchar_t* method) {
  if (owner_.Recording()) owner_.Log(std::wstring(NameOf(kind_)) + L"." + method);
}

HRESULT FakeObject::Send(TavInParams* rip, TavOutParams* out, BSTR verb, BSTR url, BSTR attribute,
                         BSTR argument) {
  // Recorded before the responder is asked and the answer is filled in, since IsZeroed has to see
  // the out parameters as the caller passed them. The URL is left out of the BSTR check; its raw
  // pointer is recorded beside its text.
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

HRESULT FakeObject::ErrorText(BSTR* text) {
  if (!text) return E_POINTER;
  Log(L"GetErrorText");
  *text = nullptr;
  // The text is already null here, so a responder that writes nothing leaves the caller with null.
  return owner_.Responds().GetErrorText(kind_, text);
}

// An uncounted object is new and has 0 references, so a client that releases it adds to the
// over-releases. A real one goes through QueryInterface and carries one reference. With kNothing
// the caller's pointer is not written at all.
void FakeObject::GiveOut(Give give, Kind kind, REFIID iid, void** ppv) {
  if (give == Give::kUngiven) *ppv = owner_.Ungiven();
  if (give == Give::kUncounted) *ppv = owner_.Make(kind)->Identity();
  if (give == Give::kObject) owner_.Make(kind)->Identity()->QueryInterface(iid, ppv);
}

// Expanded in each concrete template because the interfaces leave these three methods abstract.
// Where a class has two interfaces, the one set overrides both, so they share a single count.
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
  // The casts matter: the two interfaces lie at different addresses in the object, and a void
  // pointer loses that. IUnknown is answered with the same pointer each time, as COM identity
  // requires, and the responder cannot refuse it.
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
  // Neither logged nor put to the responder.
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
  // One pointer serves both identifiers, as there is a single COM base. Answers is not consulted,
  // so the responder cannot withhold this interface.
  void* Find(REFIID iid) override {
    const bool mine = InlineIsEqualGUID(iid, IID_IUnknown) || InlineIsEqualGUID(iid, kInterfaceId);
    return mine ? Identity() : nullptr;
  }
};

class ControllerObject final : public SoleInterface<ITavControllerObject, IID_ITavControllerObject> {
 public:
  explicit ControllerObject(Components& owner) : SoleInterface(owner, Kind::kController) {}
  STDMETHOD(InitController)(BSTR name) override {
    // Recording is tested here as well, to avoid building the string when nothing is logged.
    if (owner_.Recording()) owner_.Log(L"OB.InitController(" + Shown(name) + L")");
    return owner_.Responds().InitController(name);
  }
  STDMETHOD(CreateServiceObject)(IUnknown** service) override {
    Log(L"CreateServiceObject");
    const Handout handout = owner_.Responds().CreateServiceObject();
    // A failed call writes only the ungiven object; a successful one writes whatever is given.
    // With a failing result and kObject, for example, the caller's pointer stays as it was.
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
    // On failure the status and data are left alone, and only an uncounted object may be written.
    // On success only a counted one is.
    if (FAILED(binding.result)) {
      if (binding.give == Give::kUncounted) GiveOut(binding.give, Kind::kDomainObject, riid, ppv);
      return binding.result;
    }
    out->status = binding.status;
    if (binding.data) {
      // Data that the caller must clear and not use.
      VariantClear(&out->data);
      out->data.vt = VT_BSTR;
      // A fresh copy that the caller owns. When the binding has no data, the caller's VARIANT is
      // not touched.
      out->data.bstrVal = SysAllocString(binding.data);
    }
    if (binding.give == Give::kObject) GiveOut(binding.give, Kind::kDomainObject, riid, ppv);
    return binding.result;
  }
};

}  // namespace

std::unique_ptr<FakeObject> NewObject(Components& owner, Kind kind) {
  switch (kind) {
    case Kind::kController: return std::unique_ptr<FakeObject>(new ControllerObject(owner));
    case Kind::kService: return std::unique_ptr<FakeObject>(new CommandService(owner));
    case Kind::kBinder: return std::unique_ptr<FakeObject>(new UrlBinder(owner));
    case Kind::kDomainObject: break;
  }
  return std::unique_ptr<FakeObject>(new DomainObject(owner));
}

STDMETHODIMP FakeFactory::CreateInstance(IUnknown* outer, REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Refused before the responder is asked, so such a call is not logged and uses up no answer.
  if (outer) return CLASS_E_NOAGGREGATION;
  const HRESULT result = owner_.Responds().Create(kind_);
  if (owner_.Recording())
    owner_.Log(std::wstring(NameOf(kind_)) + (FAILED(result) ? L" not created" : L" created"));
  if (FAILED(result)) return result;
  // The query adds the first reference. If it refuses the interface, the object stays in the
  // owner's list with 0 references: Created counts it, Live does not.
  return owner_.Make(kind_)->Identity()->QueryInterface(iid, ppv);
}

STDMETHODIMP UngivenObject::QueryInterface(REFIID, void** ppv) {
  Log(L"Ungiven.QueryInterface");
  if (ppv) *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) UngivenObject::AddRef() {
  Log(L"Ungiven.AddRef");
  // The count is a constant, because the owner holds this object and no release may end it.
  return 1;
}

STDMETHODIMP_(ULONG) UngivenObject::Release() {
  Log(L"Ungiven.Release");
  return 1;
}

STDMETHODIMP UngivenObject::GetErrorText(BSTR* text) {
  Log(L"Ungiven.GetErrorText");
  *text = SysAllocString(L"ungiven text");
  return S_OK;
}

void UngivenObject::Log(const wchar_t* event) {
  if (owner_.Recording()) owner_.Log(event);
}

}  // namespace fake
