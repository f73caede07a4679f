// Init: checks the domain URL, keeps the controller name and the URL, and
// builds the connection once: the OB, the command service of its BSO, and the
// domain object that a URL binder binds to the URL.
#include <cwchar>
#include <utility>

#include "domain/Kelvane.h"
#include "domain/SourceLocation.h"
#include "helperbase/SmartStruct.h"

namespace {

// The outside components are made wherever they live: in-process server and
// handler, local and remote server.
constexpr DWORD kAnyServer =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
static_assert(kAnyServer == 23, "class context of the controller-access components");

constexpr int kNameChars = 128;  // 127 characters and the null

// The grammar /controller/CONFIG/domain. A valid URL gives exactly two fields;
// anything but white space after the domain name fills the third. (The C99
// scan of this tool chain needs %l[ and %ls for wide buffers.)
bool ScanControllerName(const wchar_t* url, wchar_t (&controller)[kNameChars]) {
  if (!url) return false;
  wchar_t domain[kNameChars];
  wchar_t rest[kNameChars];
  return std::swscanf(url, L"/%127l[^/]/CONFIG/%127l[^/]%127ls", controller, domain, rest) == 2;
}

}  // namespace

STDMETHODIMP CKelvane::Init(BSTR url) {
  const char* file = SourceFileName(kKelvaneImplPath);
  wchar_t controller[kNameChars];
  if (!ScanControllerName(url, controller))
    return RecordError(E_INVALIDARG, file, 51, L"Invalid URL");

  // Both copies are made before anything changes, so that running out of
  // memory leaves the object as it was (and is not recorded: the trace
  // would need memory too).
  ScopedBstr urlCopy;
  if (m_initialized) {
    if (std::wcscmp(controller, m_controllerName.Get()) != 0)
      return RecordError(E_INVALIDARG, file, 57, L"Can't reinit to new controller");
    if (url == m_url.Get()) return S_OK;
    if (!urlCopy.Assign(url)) return E_OUTOFMEMORY;
    m_url = std::move(urlCopy);
    return S_OK;
  }
  ScopedBstr nameCopy;
  if (!nameCopy.Assign(controller) || !urlCopy.Assign(url)) return E_OUTOFMEMORY;
  m_controllerName = std::move(nameCopy);

  HRESULT hr = CoCreateInstance(CLSID_TavControllerObject, nullptr, kAnyServer,
                                IID_ITavControllerObject, m_controllerObject.ReceiveVoid());
  if (FAILED(hr)) {
    m_controllerObject.Reset();
    return RecordError(hr, file, 70, L"Failed creating OB");
  }
  hr = m_controllerObject->InitController(m_controllerName.Get());
  if (FAILED(hr)) {
    m_controllerObject.Reset();
    return RecordError(hr, file, 76, L"Failed initializing OB");
  }
  {
    ComPtr<IUnknown> serviceObject;  // the BSO lives only until it is queried
    hr = m_controllerObject->CreateServiceObject(serviceObject.Receive());
    if (FAILED(hr)) {
      m_controllerObject.Reset();
      return RecordError(hr, file, 87, L"Failed creating BSO");
    }
    if (serviceObject)
      serviceObject->QueryInterface(IID_ITavCommandService, m_commandService.ReceiveVoid());
  }
  if (!m_commandService) {
    m_controllerObject.Reset();
    return RecordError(E_UNEXPECTED, file, 94, L"Failed QI on BSO");
  }
  hr = BindDomainObject(url);
  if (FAILED(hr)) {
    m_controllerObject.Reset();
    m_commandService.Reset();
    m_domainObject.Reset();
    return RecordError(hr, file, 104, L"Couldn't create controller connection");
  }
  m_initialized = true;
  m_url = std::move(urlCopy);
  return S_OK;
}

HRESULT CKelvane::BindDomainObject(BSTR url) {
  CSmartStruct<TavOutParams> out;  // its data is cleared on every return
  ComPtr<ITavUrlBinder> binder;    // released once, on every path
  HRESULT hr = CoCreateInstance(CLSID_TavUrlBinder, nullptr, kAnyServer, IID_ITavUrlBinder,
                                binder.ReceiveVoid());
  if (FAILED(hr)) return hr;
  hr = binder->BindUrl(0, &out, url, IID_ITavDomainObject, m_domainObject.ReceiveVoid());
  if (FAILED(hr)) {
    // A failing binder gave nothing out: whatever it wrote is not ours.
    m_domainObject.Detach();
    return hr;
  }
  // A binding that succeeds without handing out an object is no binding:
  // every type count would have nothing to be sent to.
  if (SUCCEEDED(out.status) && !m_domainObject) return E_UNEXPECTED;
  return out.status;
}
