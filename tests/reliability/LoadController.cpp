/*
 * Plays a controller that many threads can use at once, each choosing by its requests how its
 * commands end. COM activation reaches a Factory, which has the controller make an object;
 * commands sent through a service or domain object all arrive in Send, where the request's cid is
 * read as the plan. Refusals leave a flag for the error text, and both flag and thread number are
 * kept per thread, so SetThread and the reading of an error text belong on the thread that sends.
 * The controller owns every object until its destructor, whatever the reference counts say.
 */
#include "tests/reliability/LoadController.h"

#include <cwchar>

#include "tests/support/ProcessClassFactory.h"

namespace rel {

namespace {

// Stays 0 on a thread that has not called SetThread. The number goes into the texts, so a text
// that reached the wrong thread can be recognised.
thread_local int t_thread = 0;
// Only a refused send writes this; an accepted one leaves the earlier value standing.
thread_local bool t_errorHasText = false;  // what the last failed send left

enum Kind { kOb, kService, kBinder, kDomain };

}  // namespace

// Reference counting shared by the objects: never deleted before the
// controller goes, so that a release too many is counted, not a crash.
class LoadObject {
 public:
  explicit LoadObject(LoadController& owner) : owner_(owner) {}
  virtual ~LoadObject() = default;
  LONG Refs() const { return refs_; }
  // The one pointer that stands for the object as IUnknown. LoadObject is no COM interface itself,
  // and a class with two interface bases has two IUnknowns to choose from.
  virtual IUnknown* Identity() = 0;

 protected:
  ULONG DoAddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG DoRelease() {
    const LONG left = InterlockedDecrement(&refs_);
    // With no references left, a further Release takes the count from 0 to -1; it is put back to 0
    // and reported, so later sums are not lowered by it.
    if (left < 0) {
      InterlockedIncrement(&refs_);
      owner_.CountOverRelease();
      return 0;
    }
    return static_cast<ULONG>(left);
  }
  HRESULT Answer(void* found, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = found;
    // Refusal leaves null in the out-pointer and takes no reference; success takes the one that
    // the caller must release.
    if (!found) return E_NOINTERFACE;
    DoAddRef();
    return S_OK;
  }

  LoadController& owner_;

 private:
  // Objects start with no reference, unlike the usual COM object: the QueryInterface that follows
  // Make takes the first, and the client ends up holding exactly one.
  volatile LONG refs_ = 0;
};

// Used in each concrete class, because AddRef and Release are declared by its interface bases; one
// pair of overrides serves all of them with a single count.
#define LOAD_IUNKNOWN                                                          \
  STDMETHOD_(ULONG, AddRef)() override { return DoAddRef(); }                  \
  STDMETHOD_(ULONG, Release)() override { return DoRelease(); }

namespace {

// The string belongs to whoever receives the VARIANT, to be freed with VariantClear.
VARIANT Text(const std::wstring& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return v;
}

VARIANT Number(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

// The outcome of one accepted command, as the plan and the command say.
TavOutParams Outcome(Plan plan, const std::wstring& attribute) {
  // Zeroed, so the status is S_OK unless a plan sets another. An attribute other than the two
  // below gets an empty value.
  TavOutParams out = {};
  VariantInit(&out.data);
  const bool names = attribute == L"TypeNames";
  const bool count = attribute == L"NumChilds";
  switch (plan) {
    case Plan::kStatusWithText:
      out.status = kStatusFailed;
      out.data = Text(LoadController::StatusText(t_thread));
      break;
    // The number stands where an error text would be, giving the caller a failed status with no
    // text to show.
    case Plan::kStatusWithoutText:
      out.status = kStatusFailedWithoutText;
      out.data = Number(3);
      break;
    // The status remains a success and only the data is wrong: a number instead of a name list, or
    // letters instead of a count.
    case Plan::kBadData:
      if (names) out.data = Number(7);
      if (count) out.data = Text(L"abc");
      break;
    default:
      if (names) out.data = Text(LoadController::NameList());
      if (count) out.data = Text(L"42");
      break;
  }
  return out;
}

// Shared by the whole process and not reset here, so it adds up over successive controllers.
volatile LONG g_unknownUrls = 0;

HRESULT Send(TavInParams* rip, TavOutParams* out, BSTR url, BSTR attribute) {
  const bool known = url && (std::wcscmp(url, LoadController::kUrls[0]) == 0 ||
                             std::wcscmp(url, LoadController::kUrls[1]) == 0);
  // An unknown or null URL is only counted; the command goes on as planned.
  if (!known) InterlockedIncrement(&g_unknownUrls);
  const Plan plan = rip ? static_cast<Plan>(rip->cid) : Plan::kAnswer;
  // Returns before an outcome is built, so nothing needs freeing, `out` stays unwritten and no
  // callback is made.
  if (plan == Plan::kSendFailsWithText || plan == Plan::kSendFailsSilently) {
    t_errorHasText = plan == Plan::kSendFailsWithText;
    return t_errorHasText ? kSendRefused : kSendRefusedSilently;
  }
  TavOutParams outcome = Outcome(plan, attribute ? attribute : L"");
  if (rip && rip->callType != Sync) {
    // Accepted: the outcome goes to the caller's callback.
    outcome.userDef = rip->userDef;
    ITavCallback* callback = nullptr;
    if (rip->pCallback &&
        SUCCEEDED(rip->pCallback->QueryInterface(IID_ITavCallback,
                                                 reinterpret_cast<void**>(&callback)))) {
      // Runs on the sending thread before SendCommand returns, so the client must cope with its
      // result arriving inside its own call. The data is cleared just afterwards; a callback that
      // wants to keep it has to copy it.
      callback->OnResult(&outcome);
      callback->Release();
    }
    VariantClear(&outcome.data);
    return S_OK;
  }
  out->status = outcome.status;
  // A plain overwrite that frees nothing, so the record must come in without a value of its own.
  out->data = outcome.data;  // ownership passes to the caller's record
  return S_OK;
}

HRESULT ErrorText(BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  // After a silent refusal the call still succeeds, and the null string says that there is no
  // text.
  if (t_errorHasText) {
    const std::wstring t = LoadController::ErrorText(t_thread);
    *text = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
  }
  return S_OK;
}

// The service and the domain object take commands and answer error texts
// alike; only the interface they are reached through differs.
template <class Target, const IID& kTargetId>
class CommandTarget : public LoadObject, public Target, public ITavErrorSource {
 public:
  using LoadObject::LoadObject;
  LOAD_IUNKNOWN
  IUnknown* Identity() override { return static_cast<Target*>(this); }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    // IID_IUnknown leads to the Target base whichever interface is asked, as COM requires one
    // identity pointer for an object.
    void* found = nullptr;
    if (InlineIsEqualGUID(iid, IID_IUnknown) || InlineIsEqualGUID(iid, kTargetId))
      found = static_cast<Target*>(this);
    else if (InlineIsEqualGUID(iid, IID_ITavErrorSource))
      found = static_cast<ITavErrorSource*>(this);
    return Answer(found, ppv);
  }
  STDMETHOD(SendCommand)(TavInParams* rip, TavOutParams* out, BSTR, BSTR url, BSTR attribute,
                         BSTR) override {
    return Send(rip, out, url, attribute);
  }
  STDMETHOD(GetErrorText)(BSTR* text) override { return ErrorText(text); }
};

class Service final : public CommandTarget<ITavCommandService, IID_ITavCommandService> {
 public:
  using CommandTarget::CommandTarget;
  STDMETHOD(Ping)() override { return S_OK; }
};

using Domain = CommandTarget<ITavDomainObject, IID_ITavDomainObject>;

// An object reached through one interface only.
template <class Interface, const IID& kInterfaceId>
class SoleInterface : public LoadObject, public Interface {
 public:
  using LoadObject::LoadObject;
  LOAD_IUNKNOWN
  IUnknown* Identity() override { return static_cast<Interface*>(this); }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    const bool mine = InlineIsEqualGUID(iid, IID_IUnknown) || InlineIsEqualGUID(iid, kInterfaceId);
    return Answer(mine ? static_cast<Interface*>(this) : nullptr, ppv);
  }
};

class Controller final : public SoleInterface<ITavControllerObject, IID_ITavControllerObject> {
 public:
  using SoleInterface::SoleInterface;
  STDMETHOD(InitController)(BSTR) override { return S_OK; }
  STDMETHOD(CreateServiceObject)(IUnknown** service) override {
    // Make adds no reference; QueryInterface adds the one the caller receives. Each call yields a
    // new service.
    return owner_.Make(kService)->Identity()->QueryInterface(IID_IUnknown,
                                                             reinterpret_cast<void**>(service));
  }
};

class Binder final : public SoleInterface<ITavUrlBinder, IID_ITavUrlBinder> {
 public:
  using SoleInterface::SoleInterface;
  // Ignores the URL and binds a new domain object each time; a wrong URL shows only once a command
  // carries it to Send.
  STDMETHOD(BindUrl)(long, TavOutParams* out, BSTR, REFIID riid, void** ppv) override {
    out->status = S_OK;
    return owner_.Make(kDomain)->Identity()->QueryInterface(riid, ppv);
  }
};

class Factory final : public ProcessClassFactory {
 public:
  Factory(LoadController& owner, int kind) : owner_(owner), kind_(kind) {}
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return owner_.Make(kind_)->Identity()->QueryInterface(iid, ppv);
  }

 private:
  LoadController& owner_;
  int kind_;
};

}  // namespace

LoadController::LoadController(DWORD apartment) {
  // Comes first, since class objects can be registered only on a thread where COM is initialised.
  com_.emplace(apartment);
  factories_[0] = new Factory(*this, kOb);
  factories_[1] = new Factory(*this, kBinder);
  registered_ = SUCCEEDED(CoRegisterClassObject(CLSID_TavControllerObject, factories_[0],
                                                CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                                &cookies_[0])) &&
                SUCCEEDED(CoRegisterClassObject(CLSID_TavUrlBinder, factories_[1],
                                                CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                                &cookies_[1]));
}

LoadController::~LoadController() {
  // Revoking first stops new activations and makes COM drop its references to the factories.
  // Objects are deleted whatever their counts, so clients must have let go of them by now.
  for (DWORD cookie : cookies_)
    if (cookie) CoRevokeClassObject(cookie);
  com_.reset();
  for (LoadObject* object : objects_) delete object;
  // IClassFactory has no virtual destructor, so the pointer is cast back to the class that was
  // created.
  for (IClassFactory* factory : factories_) delete static_cast<Factory*>(factory);
}

LONG LoadController::LiveReferences() const {
  // Guards the list, not the counts: the sum is exact only while no other thread takes or releases
  // references.
  std::lock_guard<std::mutex> hold(mutex_);
  LONG refs = 0;
  for (const LoadObject* object : objects_) refs += object->Refs();
  return refs;
}

LoadObject* LoadController::Make(int kind) {
  LoadObject* made = nullptr;
  switch (kind) {
    case kOb: made = new Controller(*this); break;
    case kService: made = new Service(*this); break;
    case kBinder: made = new Binder(*this); break;
    default: made = new Domain(*this); break;
  }
  // Several threads may create objects at once, and the list must not grow under two of them. The
  // pointer returned is borrowed; the controller deletes the object.
  std::lock_guard<std::mutex> hold(mutex_);
  objects_.push_back(made);
  return made;
}

void LoadController::SetThread(int thread) { t_thread = thread; }

std::wstring LoadController::ErrorText(int thread) {
  // Thread 3 gets "send refused (t3)", which a test can build the same way to compare.
  return L"send refused (t" + std::to_wstring(thread) + L")";
}
std::wstring LoadController::StatusText(int thread) {
  return L"status failed (t" + std::to_wstring(thread) + L")";
}
const wchar_t* const LoadController::kUrls[2] = {L"/load/CONFIG/dom", L"/load/CONFIG/other"};

long LoadController::UnknownUrls() { return g_unknownUrls; }

std::wstring LoadController::ListedName(int i) {
  wchar_t name[16];
  std::swprintf(name, 16, L"Name%02d", i);
  return name;
}
std::wstring LoadController::NameList() {
  std::wstring list;
  // Each name is closed by a TAB, the last one too: "Name00", TAB, "Name01", TAB and so on.
  for (int i = 0; i < kListedNames; ++i) list += ListedName(i) + L"\t";
  return list;
}

}  // namespace rel
