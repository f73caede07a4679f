/*
 * Static COM objects stand in for the controller and the URL binder, and both ends answer from a
 * text prepared beforehand. A client activates them through the two registered factories, gets the
 * command service from CreateServiceObject and the domain object from BindUrl, and each
 * SendCommand then ends in PreparedText::Fill. The AnsweringController methods write to these same
 * globals, so the texts are shared by the whole process and must be set before the request that is
 * to return them.
 */
#include "bench/common/AnsweringController.h"

namespace bench {
namespace {

// The objects live as long as the process; their counts are not measured.
#define STATIC_IUNKNOWN                                      \
  STDMETHOD_(ULONG, AddRef)() override { return 2; }         \
  STDMETHOD_(ULONG, Release)() override { return 1; }

// Answers IUnknown and the one interface `own`. No AddRef is made on the pointer handed out,
// because the counts here are constants and Release destroys nothing.
template <class Interface>
HRESULT Answer(REFIID iid, REFIID own, Interface* self, void** ppv) {
  if (!ppv) return E_POINTER;
  if (InlineIsEqualGUID(iid, IID_IUnknown) || InlineIsEqualGUID(iid, own)) {
    *ppv = self;
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// A prepared answer; each send hands out a copy of it.
class PreparedText {
 public:
  ~PreparedText() { SysFreeString(text_); }
  // The old text is freed before the new one is copied, so `text` must not point into the text
  // already held here.
  void Set(const wchar_t* text, UINT length) {
    SysFreeString(text_);
    text_ = SysAllocStringLen(text, length);
  }
  // The length comes from the BSTR prefix, so embedded nulls are copied too. Before the first Set
  // `text_` is null with length 0, and the answer is an empty string rather than an error.
  HRESULT Fill(TavOutParams* out) const {
    out->status = S_OK;
    out->data.vt = VT_BSTR;
    out->data.bstrVal = SysAllocStringLen(text_, SysStringLen(text_));
    return out->data.bstrVal ? S_OK : E_OUTOFMEMORY;
  }

 private:
  BSTR text_ = nullptr;
};

class CommandService final : public ITavCommandService {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    return Answer(iid, IID_ITavCommandService, this, ppv);
  }
  STATIC_IUNKNOWN
  STDMETHOD(Ping)() override { return S_OK; }
  STDMETHOD(SendCommand)(TavInParams*, TavOutParams* out, BSTR, BSTR, BSTR, BSTR) override {
    return answer.Fill(out);
  }
  PreparedText answer;
};

class DomainObject final : public ITavDomainObject {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    return Answer(iid, IID_ITavDomainObject, this, ppv);
  }
  STATIC_IUNKNOWN
  STDMETHOD(SendCommand)(TavInParams*, TavOutParams* out, BSTR, BSTR, BSTR, BSTR) override {
    return answer.Fill(out);
  }
  PreparedText answer;
};

CommandService g_service;
DomainObject g_domain;

class ControllerObject final : public ITavControllerObject {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    return Answer(iid, IID_ITavControllerObject, this, ppv);
  }
  STATIC_IUNKNOWN
  STDMETHOD(InitController)(BSTR) override { return S_OK; }
  STDMETHOD(CreateServiceObject)(IUnknown** service) override {
    *service = &g_service;
    return S_OK;
  }
};

class UrlBinder final : public ITavUrlBinder {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    return Answer(iid, IID_ITavUrlBinder, this, ppv);
  }
  // The URL is ignored: whatever is asked for binds to the one domain object, and only `riid`
  // decides whether that succeeds.
  STATIC_IUNKNOWN
  STDMETHOD(BindUrl)(long, TavOutParams* out, BSTR, REFIID riid, void** ppv) override {
    out->status = S_OK;
    return g_domain.QueryInterface(riid, ppv);
  }
};

ControllerObject g_controller;
UrlBinder g_binder;

// Hands out the same existing object on every CreateInstance. It keeps a bare pointer, so the
// object must outlive the factory, as the globals here do.
class Factory final : public IClassFactory {
 public:
  explicit Factory(IUnknown* made) : made_(made) {}
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    return Answer(iid, IID_IClassFactory, this, ppv);
  }
  STATIC_IUNKNOWN
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** ppv) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    return made_->QueryInterface(iid, ppv);
  }
  STDMETHOD(LockServer)(BOOL) override { return S_OK; }

 private:
  IUnknown* made_;
};

Factory g_controllerFactory(&g_controller);
Factory g_binderFactory(&g_binder);

}  // namespace

AnsweringController::AnsweringController() {
  // The second registration is tried only if the first succeeded. A cookie left at 0 tells the
  // destructor that there is nothing to revoke for that class.
  registered_ = SUCCEEDED(CoRegisterClassObject(CLSID_TavControllerObject, &g_controllerFactory,
                                                CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                                &controllerCookie_)) &&
                SUCCEEDED(CoRegisterClassObject(CLSID_TavUrlBinder, &g_binderFactory,
                                                CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                                &binderCookie_));
}

AnsweringController::~AnsweringController() {
  if (controllerCookie_) CoRevokeClassObject(controllerCookie_);
  if (binderCookie_) CoRevokeClassObject(binderCookie_);
}

void AnsweringController::AnswerTypeNames(BSTR packedList) {
  g_service.answer.Set(packedList, SysStringLen(packedList));
}

// The count is sent as text, so "7" is stored as one character; its length is found by the
// terminator, unlike the packed list, whose length is in its prefix.
void AnsweringController::AnswerCount(const wchar_t* count) {
  g_domain.answer.Set(count, static_cast<UINT>(lstrlenW(count)));
}

ITavDomainObject* AnsweringController::DomainObject() { return &g_domain; }

}  // namespace bench
