#include "surrogate/WatchingStubs.h"

#include <iterator>
#include <new>
#include <utility>

#include "com/ComPtr.h"
#include "kelvane.h"

namespace {

// This process's own proxy/stub class, never registered in the registry.
// {B088B779-3F9B-4A0E-8313-E359F646749A}
const CLSID kWatchingStubClass = {0xb088b779, 0x3f9b, 0x4a0e, {0x83, 0x13, 0xe3, 0x59, 0xf6, 0x46, 0x74, 0x9a}};

// Every remotable interface of Kelvane and of the controller-access
// components: whichever of them the hosted code hands out has its stub here.
const IID* const kInterfaces[] = {
    &IID_IKelvane,         &IID_ITavHelperBase,     &IID_ITavSubscribe,
    &IID_IEnumTypeNames,   &IID_ITavControllerObject, &IID_ITavCommandService,
    &IID_ITavUrlBinder,    &IID_ITavDomainObject,   &IID_ITavErrorSource,
    &IID_ITavCallback,
};

// A stub that notes the caller of each call, then lets the stub that the
// interface's own factory made carry it out.
class WatchingStub final : public IRpcStubBuffer {
 public:
  WatchingStub(REFIID iid, ComPtr<IRpcStubBuffer>&& real, ClientProcesses& clients)
      : m_iid(iid), m_real(std::move(real)), m_clients(clients) {}

  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!InlineIsEqualGUID(iid, IID_IUnknown) && !InlineIsEqualGUID(iid, IID_IRpcStubBuffer)) {
      return E_NOINTERFACE;
    }
    *ppv = static_cast<IRpcStubBuffer*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
  STDMETHOD_(ULONG, Release)() override {
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
  }

  STDMETHOD(Connect)(IUnknown* server) override { return m_real->Connect(server); }
  STDMETHOD_(void, Disconnect)() override { m_real->Disconnect(); }
  STDMETHOD(Invoke)(RPCOLEMESSAGE* message, IRpcChannelBuffer* channel) override {
    m_clients.NoteCaller();
    return m_real->Invoke(message, channel);
  }
  // The stub for its own interface is this one, with a reference for the
  // caller, never the wrapped one, which would take calls past the note.
  // (Asking the wrapped one would leave unclear whose reference its answer
  // holds: stubs differ there.)
  STDMETHOD_(IRpcStubBuffer*, IsIIDSupported)(REFIID iid) override {
    if (!InlineIsEqualGUID(iid, m_iid)) return nullptr;
    AddRef();
    return this;
  }
  STDMETHOD_(ULONG, CountRefs)() override { return m_real->CountRefs(); }
  STDMETHOD(DebugServerQueryInterface)(void** ppv) override { return m_real->DebugServerQueryInterface(ppv); }
  STDMETHOD_(void, DebugServerRelease)(void* pv) override { m_real->DebugServerRelease(pv); }

 private:
  ~WatchingStub() = default;

  const IID m_iid;
  const ComPtr<IRpcStubBuffer> m_real;
  ClientProcesses& m_clients;
  volatile LONG m_refs = 1;
};

}  // namespace

HRESULT WatchingStubFactory::Install(DWORD* cookie) {
  *cookie = 0;
  static_assert(std::size(kInterfaces) <= kMostRouted, "room for every interface");
  for (const IID* iid : kInterfaces) {
    CLSID registered;
    if (CoGetPSClsid(*iid, &registered) != S_OK) continue;
    m_routed[m_count++] = Routed{*iid, registered};
  }
  HRESULT hr = CoRegisterClassObject(kWatchingStubClass, static_cast<IPSFactoryBuffer*>(this),
                                     CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, cookie);
  if (FAILED(hr)) return hr;
  for (size_t i = 0; i < m_count; ++i) {
    hr = CoRegisterPSClsid(m_routed[i].iid, kWatchingStubClass);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

STDMETHODIMP WatchingStubFactory::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!InlineIsEqualGUID(iid, IID_IUnknown) && !InlineIsEqualGUID(iid, IID_IPSFactoryBuffer)) {
    return E_NOINTERFACE;
  }
  *ppv = static_cast<IPSFactoryBuffer*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) WatchingStubFactory::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }

// The object lives on the surrogate's stack; the last reference is its own.
STDMETHODIMP_(ULONG) WatchingStubFactory::Release() {
  return static_cast<ULONG>(InterlockedDecrement(&m_refs));
}

// Asked for each proxy or stub, and let go at once: a factory held here
// would keep its DLL busy, and the surrogate from ever ending.
HRESULT WatchingStubFactory::RealFactory(REFIID iid, IPSFactoryBuffer** factory) const {
  *factory = nullptr;
  for (size_t i = 0; i < m_count; ++i) {
    if (InlineIsEqualGUID(m_routed[i].iid, iid)) {
      return CoGetClassObject(m_routed[i].factory, CLSCTX_INPROC_SERVER, nullptr, IID_IPSFactoryBuffer,
                              reinterpret_cast<void**>(factory));
    }
  }
  return E_NOINTERFACE;
}

STDMETHODIMP WatchingStubFactory::CreateProxy(IUnknown* outer, REFIID iid, IRpcProxyBuffer** proxy,
                                              void** ppv) {
  if (proxy) *proxy = nullptr;
  if (ppv) *ppv = nullptr;
  ComPtr<IPSFactoryBuffer> real;
  const HRESULT hr = RealFactory(iid, real.Receive());
  if (FAILED(hr)) return hr;
  return real->CreateProxy(outer, iid, proxy, ppv);
}

STDMETHODIMP WatchingStubFactory::CreateStub(REFIID iid, IUnknown* server, IRpcStubBuffer** stub) {
  if (!stub) return E_POINTER;
  *stub = nullptr;
  ComPtr<IPSFactoryBuffer> real;
  HRESULT hr = RealFactory(iid, real.Receive());
  if (FAILED(hr)) return hr;
  ComPtr<IRpcStubBuffer> made;
  hr = real->CreateStub(iid, server, made.Receive());
  if (FAILED(hr)) return hr;
  // Without memory for the wrapper the made stub goes: a stub that would
  // not note its callers is never handed out.
  WatchingStub* watching = new (std::nothrow) WatchingStub(iid, std::move(made), m_clients);
  if (!watching) return E_OUTOFMEMORY;
  *stub = watching;
  return S_OK;
}
