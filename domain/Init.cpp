// Init: checks the domain URL and builds the connection once: the OB, the
// command service of its BSO, and the domain object that a URL binder binds
// to the URL. A later Init for the same controller swaps in a record with
// the new URL and the same components (domain/Connection.h).
#include <cwchar>
#include <cwctype>
#include <utility>

#include "com/BstrLength.h"
#include "com/ReturnIfFailed.h"
#include "domain/Kelvane.h"
#include "domain/TraceSites.h"
#include "helperbase/SmartStruct.h"
#include "rules/DomainUrl.h"

namespace {

// The outside components are made wherever they live: in-process server and
// handler, local and remote server.
constexpr DWORD kAnyServer =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
static_assert(kAnyServer == 23, "class context of the controller-access components");

constexpr size_t kNameChars = rules::kLongestUrlName + 1;  // a name and its null

// The URL's form is that of a formatted scan, "/%127[^/]/CONFIG/%127[^/]%127s",
// which converts exactly two fields: both names of 1 to 127 characters, the
// middle part CONFIG exactly, and nothing after the domain name. The scan
// stops after 127 characters of the domain name and then skips white space,
// so a longer domain name passes when all that follows its 127th character is
// white space. The controller name is copied out.
bool ScanControllerName(BSTR url, wchar_t (&controller)[kNameChars]) {
  if (!url || !HasWholeCharacters(url)) return false;
  rules::UrlParts parts;
  if (!rules::SplitDomainUrl(url, &parts) || !rules::PartIs(parts.middle, rules::kConfigPart)) return false;
  if (parts.controller.length > rules::kLongestUrlName) return false;
  for (size_t i = rules::kLongestUrlName; i < parts.domain.length; ++i) {
    if (!std::iswspace(parts.domain.text[i])) return false;
  }
  std::wmemcpy(controller, parts.controller.text, parts.controller.length);
  controller[parts.controller.length] = L'\0';
  return true;
}

}  // namespace

STDMETHODIMP CKelvane::Init(BSTR url) {
  wchar_t controller[kNameChars];
  if (!ScanControllerName(url, controller))
    return ReportFailure(At(Site::kInvalidUrl), E_INVALIDARG);

  ComPtr<Connection> current = CurrentConnection();
  if (!current) {
    ComPtr<Connection> made;
    RETURN_IF_FAILED(Connect(url, controller, &made));
    {
      ExclusiveLock hold(m_connectionLock);
      if (!m_connection) {
        m_connection = made;
        m_initialized = true;
        return S_OK;
      }
      current = m_connection;
    }
    // Another Init connected first. This one is then a re-Init of that
    // connection, and what it built goes, without the lock.
  }
  return Reconnect(current, url, controller);
}

HRESULT CKelvane::Reconnect(const ComPtr<Connection>& current, BSTR url,
                            const wchar_t* controller) {
  if (std::wcscmp(controller, current->ControllerName()) != 0) {
    return ReportFailure(At(Site::kOtherController), E_INVALIDARG);
  }
  // The same components with the new URL; the bound domain object stays the
  // one bound at the first Init. Running out of memory changes nothing.
  ComPtr<Connection> next = current->WithUrl(url);
  if (!next) return E_OUTOFMEMORY;
  {
    ExclusiveLock hold(m_connectionLock);
    m_connection.Swap(next);
  }
  // `next` now holds the record swapped out: requests still using it keep it
  // alive, and the last of them releases it.
  return S_OK;
}

ComPtr<Connection> CKelvane::CurrentConnection() {
  SharedLock hold(m_connectionLock);
  return m_connection;
}

HRESULT CKelvane::Connect(BSTR url, const wchar_t* controller, ComPtr<Connection>* made) {
  // The record and its copies of the URL and the name come first, so that
  // running out of memory leaves nothing made (and is not recorded: the
  // trace would need memory too).
  ComPtr<Connection> connection = Connection::New(url, controller);
  if (!connection) return E_OUTOFMEMORY;
  ConnectionParts parts;
  FailureSite failed = SilentSite();
  const HRESULT hr = MakeParts(url, connection->ControllerName(), &parts, &failed);
  if (FAILED(hr)) return ReportFailure(failed, hr);  // what was made is gone already
  connection->Take(std::move(parts));
  *made = std::move(connection);
  return S_OK;
}

HRESULT CKelvane::MakeParts(BSTR url, BSTR controller, ConnectionParts* made,
                            FailureSite* failed) {
  ConnectionParts parts;
  HRESULT hr = CoCreateInstance(CLSID_TavControllerObject, nullptr, kAnyServer,
                                IID_ITavControllerObject, parts.controllerObject.ReceiveVoid());
  if (FAILED(hr)) {
    *failed = At(Site::kCreatingOb);
    return hr;
  }
  hr = parts.controllerObject->InitController(controller);
  if (FAILED(hr)) {
    *failed = At(Site::kInitializingOb);
    return hr;
  }
  {
    ComPtr<IUnknown> serviceObject;  // the BSO lives only until it is queried
    hr = parts.controllerObject->CreateServiceObject(serviceObject.Receive());
    if (FAILED(hr)) {
      serviceObject.Detach();  // a failing call gave nothing out: what it wrote is not ours
      *failed = At(Site::kCreatingBso);
      return hr;
    }
    if (serviceObject) QueryInto(serviceObject.Get(), IID_ITavCommandService, &parts.commandService);
  }
  if (!parts.commandService) {
    *failed = At(Site::kQueryingBso);
    return E_UNEXPECTED;
  }
  hr = BindDomainObject(url, &parts.domainObject);
  if (FAILED(hr)) {
    *failed = At(Site::kBindingDomain);
    return hr;
  }
  *made = std::move(parts);
  return S_OK;
}

HRESULT CKelvane::BindDomainObject(BSTR url, ComPtr<ITavDomainObject>* bound) {
  CSmartStruct<TavOutParams> out;  // its data is cleared on every return
  ComPtr<ITavUrlBinder> binder;    // released once, on every path
  RETURN_IF_FAILED(CoCreateInstance(CLSID_TavUrlBinder, nullptr, kAnyServer, IID_ITavUrlBinder,
                                    binder.ReceiveVoid()));
  HRESULT hr = binder->BindUrl(0, &out, url, IID_ITavDomainObject, bound->ReceiveVoid());
  if (FAILED(hr)) {
    // A failing binder gave nothing out: whatever it wrote is not ours.
    bound->Detach();
    return hr;
  }
  // A binding that succeeds without handing out an object is no binding:
  // every type count would have nothing to be sent to.
  if (SUCCEEDED(out.status) && !*bound) return E_UNEXPECTED;
  return out.status;
}
