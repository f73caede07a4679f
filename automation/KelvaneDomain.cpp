#include "automation/KelvaneDomain.h"

#include <olectl.h>

#include <utility>

#include "automation/HandlerCall.h"
#include "automation/KelvaneAccess.h"
#include "automation/Modes.h"
#include "automation/Raise.h"
#include "automation/TypeNamesObject.h"
#include "automation/VariantKind.h"
#include "com/ComObject.h"
#include "com/ReturnIfFailed.h"
#include "com/ScopedVariant.h"
#include "com/WideText.h"

namespace {

constexpr long kRetrieveAll = -2;  // the only retrieval mode Kelvane has
// E_ILLEGAL_METHOD_CALL: a method called when it cannot be.
constexpr HRESULT kNobodyListens = static_cast<HRESULT>(0x8000000EL);

HRESULT RaiseDomain(HRESULT hr, const wchar_t* description) {
  return Raise(IID_IKelvaneDomain, hr, description);
}

// "0x8007007B", and the system's text for it when it has one.
void AppendResult(WideText* text, HRESULT hr) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  wchar_t digits[11] = L"0x";
  for (int i = 0; i < 8; ++i) digits[2 + i] = kHex[(static_cast<unsigned long>(hr) >> (28 - 4 * i)) & 0xF];
  digits[10] = L'\0';
  text->Append(digits);
  wchar_t message[256];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(hr), 0, message, 256, nullptr);
  while (length && (message[length - 1] == L'\n' || message[length - 1] == L'\r' ||
                    message[length - 1] == L' ')) {
    --length;
  }
  if (length) text->Append(L" (").Append(message, length).Append(L")");
}

}  // namespace

HRESULT WINAPI CKelvaneDomain::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  CComObject<CKelvaneDomain>* object = nullptr;
  HRESULT hr = CComObject<CKelvaneDomain>::CreateInstance(&object);
  if (hr != S_OK) return CreationFailure(hr);
  hr = object->QueryInterface(riid, ppv);
  if (hr != S_OK) {
    delete object;  // never handed out
    *ppv = nullptr;
    return CreationFailure(hr);
  }
  return S_OK;
}

void CKelvaneDomain::ObjectMain(bool starting) {
  if (!starting) {
    CResultBook::ModuleStopping();
    ReleaseAutomationTypeInfo();
  }
}

HRESULT CKelvaneDomain::FinalConstruct() {
  CResultBook* book = nullptr;
  const HRESULT hr = CResultBook::Create(this, &book);
  if (FAILED(hr)) return hr;
  m_book.Attach(book);
  return S_OK;
}

void CKelvaneDomain::FinalRelease() {
  // First no more deliveries; then Kelvane goes, which may still answer
  // what it had accepted (into the closed book, which drops it).
  if (m_book) m_book->Close();
  m_events.DisconnectAll();
  m_kelvane.Reset();
  m_handler.Reset();
}

bool CKelvaneDomain::TryAddRef() {
  LONG count = m_dwRef;
  while (count > 0) {
    const LONG seen = InterlockedCompareExchange(&m_dwRef, count + 1, count);
    if (seen == count) return true;
    count = seen;
  }
  return false;
}

void CKelvaneDomain::ReleaseRef() { static_cast<IKelvaneDomain*>(this)->Release(); }

HRESULT CKelvaneDomain::GetKelvane(ComPtr<IKelvane>* kelvane) {
  CritSecLock lock(m_critsec);
  if (!m_kelvane) {
    const HRESULT hr = CreateKelvane(m_kelvane.Receive());
    if (FAILED(hr)) {
      m_kelvane.Reset();
      WideText text;
      text.Append(L"Kelvane (Kelvane.Kelvane) cannot be created: ");
      AppendResult(&text, hr);
      text.Append(hr == REGDB_E_CLASSNOTREG
                      ? L". Register kelvane.dll and the controller access (tavsim.dll) with regsvr32."
                      : L".");
      return RaiseDomain(hr, text.Get());
    }
    m_book->SetAgile(IsInProcess(m_kelvane.Get()));
  }
  *kelvane = m_kelvane;
  return S_OK;
}

HRESULT CKelvaneDomain::RememberTrace(IKelvane* kelvane) {
  ScopedBstr trace;
  ReadTrace(kelvane, &trace);
  CritSecLock lock(m_critsec);
  m_lastError = std::move(trace);
  return S_OK;
}

void CKelvaneDomain::RememberText(const VARIANT& text) {
  ScopedBstr copy;
  if (text.vt == VT_BSTR && text.bstrVal) copy.AssignLen(text.bstrVal, SysStringLen(text.bstrVal));
  CritSecLock lock(m_critsec);
  m_lastError = std::move(copy);
}

HRESULT CKelvaneDomain::RaiseKelvane(IKelvane* kelvane, HRESULT hr) {
  ScopedBstr trace;
  ReadTrace(kelvane, &trace);
  WideText text;
  if (trace.Length()) {
    text.Append(trace.Get(), trace.Length());
  } else {
    text.Append(L"Kelvane failed with ");
    AppendResult(&text, hr);
    text.Append(L", leaving no error trace.");
  }
  {
    CritSecLock lock(m_critsec);
    m_lastError = std::move(trace);
  }
  return RaiseDomain(hr, text.Get());
}

// SaveAs records nothing in Kelvane's error trace: the description says
// what failed itself, and LastError stays Kelvane's trace as it is.
HRESULT CKelvaneDomain::RaiseSaveAs(IKelvane* kelvane, HRESULT hr, BSTR name) {
  RememberTrace(kelvane);
  WideText text;
  text.Append(L"SaveAs \"").Append(name ? name : L"", SysStringLen(name)).Append(L"\" failed: ");
  AppendResult(&text, hr);
  if (hr == E_ABORT) text.Append(L"; call Init first");
  text.Append(L".");
  return RaiseDomain(hr, text.Get());
}

STDMETHODIMP CKelvaneDomain::Init(BSTR url) {
  ComPtr<IKelvane> kelvane;
  RETURN_IF_FAILED(GetKelvane(&kelvane));
  const HRESULT hr = kelvane->Init(url);
  if (FAILED(hr)) return RaiseKelvane(kelvane.Get(), hr);
  ScopedBstr copy;
  if (!copy.AssignLen(url, SysStringLen(url))) return RaiseDomain(E_OUTOFMEMORY, L"Init: out of memory.");
  CritSecLock lock(m_critsec);
  m_url = std::move(copy);
  return hr;
}

STDMETHODIMP CKelvaneDomain::get_Url(BSTR* url) {
  if (!url) return E_POINTER;
  CritSecLock lock(m_critsec);
  *url = SysAllocStringLen(m_url.Get(), m_url.Length());
  return *url ? S_OK : RaiseDomain(E_OUTOFMEMORY, L"Url: out of memory.");
}

STDMETHODIMP CKelvaneDomain::get_LastError(BSTR* text) {
  if (!text) return E_POINTER;
  CritSecLock lock(m_critsec);
  *text = SysAllocStringLen(m_lastError.Get(), m_lastError.Length());
  return *text ? S_OK : RaiseDomain(E_OUTOFMEMORY, L"LastError: out of memory.");
}

STDMETHODIMP CKelvaneDomain::get_Count(long* count) {
  if (!count) return E_POINTER;
  *count = 0;
  ComPtr<IKelvane> kelvane;
  RETURN_IF_FAILED(GetKelvane(&kelvane));
  long found = 0;
  const HRESULT hr = kelvane->GetNoOfTypes(nullptr, &found);
  if (FAILED(hr)) return RaiseKelvane(kelvane.Get(), hr);
  *count = found;
  return S_OK;
}

HRESULT CKelvaneDomain::MakeCollection(IEnumTypeNames* names, long count, int sort, int filter,
                                       ITypeNames** collection) {
  NameList list;
  HRESULT hr = FetchNames(names, count, sort, filter, &list);
  if (SUCCEEDED(hr)) hr = CTypeNames::Create(&list, collection);
  return hr;
}

STDMETHODIMP CKelvaneDomain::TypeNames(VARIANT sort, VARIANT filter, ITypeNames** names) {
  if (!names) return E_POINTER;
  *names = nullptr;
  int sortMode = 0, filterMode = 0;
  RETURN_IF_FAILED(ModeFrom(sort, ModeKind::Sort, IID_IKelvaneDomain, L"TypeNames", &sortMode));
  RETURN_IF_FAILED(
      ModeFrom(filter, ModeKind::Filter, IID_IKelvaneDomain, L"TypeNames", &filterMode));
  ComPtr<IKelvane> kelvane;
  RETURN_IF_FAILED(GetKelvane(&kelvane));
  TavRetrievalParams retrieval = {};
  retrieval.noOfElts = kRetrieveAll;
  ComPtr<IEnumTypeNames> found;
  HRESULT hr = kelvane->GetAllTypeNames(nullptr, &retrieval, found.Receive());
  if (FAILED(hr)) return RaiseKelvane(kelvane.Get(), hr);
  hr = found ? MakeCollection(found.Get(), retrieval.noOfElts, sortMode, filterMode, names) : E_POINTER;
  if (FAILED(hr)) {
    WideText text;
    text.Append(L"TypeNames: the names could not be fetched: ");
    AppendResult(&text, hr);
    text.Append(L".");
    return RaiseDomain(hr, text.Get());
  }
  return S_OK;
}

STDMETHODIMP CKelvaneDomain::SaveAs(BSTR name) {
  ComPtr<IKelvane> kelvane;
  RETURN_IF_FAILED(GetKelvane(&kelvane));
  const HRESULT hr = kelvane->SaveAs(nullptr, name);
  return FAILED(hr) ? RaiseSaveAs(kelvane.Get(), hr, name) : S_OK;
}

STDMETHODIMP CKelvaneDomain::Reset() {
  ComPtr<IKelvane> kelvane;
  RETURN_IF_FAILED(GetKelvane(&kelvane));
  const HRESULT hr = kelvane->Reset(nullptr);
  return FAILED(hr) ? RaiseKelvane(kelvane.Get(), hr) : S_OK;
}

HRESULT CKelvaneDomain::Begin(RequestKind kind, int sort, int filter, BSTR name, long* request) {
  static const wchar_t* const kNames[] = {L"BeginCount", L"BeginTypeNames", L"BeginSaveAs",
                                          L"BeginReset"};
  const wchar_t* member = kNames[static_cast<int>(kind)];
  bool listened;
  {
    CritSecLock lock(m_critsec);
    listened = static_cast<bool>(m_handler);
  }
  if (!listened && !m_events.HasSinks()) {
    WideText text;
    text.Append(member).Append(
        L": nobody would hear the answer. Set OnResult to an object or a function first (or "
        L"connect to the events).");
    return RaiseDomain(kNobodyListens, text.Get());
  }
  ComPtr<IKelvane> kelvane;
  RETURN_IF_FAILED(GetKelvane(&kelvane));
  LONG number = 0;
  if (FAILED(m_book->Open(kind, sort, filter, &number))) {
    WideText text;
    text.Append(member).Append(L": out of memory.");
    return RaiseDomain(E_OUTOFMEMORY, text.Get());
  }
  GUID callbackIid = IID_ITavCallback;
  TavInParams rip = {};
  rip.riid = &callbackIid;
  rip.pCallback = static_cast<ITavCallback*>(m_book.Get());
  rip.callType = Async;
  rip.userDef = static_cast<unsigned long>(number);
  HRESULT hr = E_UNEXPECTED;
  switch (kind) {
    case RequestKind::Count: {
      long unused = 0;
      hr = kelvane->GetNoOfTypes(&rip, &unused);
      break;
    }
    case RequestKind::TypeNames: {
      TavRetrievalParams retrieval = {};
      retrieval.noOfElts = kRetrieveAll;
      ComPtr<IEnumTypeNames> unused;
      hr = kelvane->GetAllTypeNames(&rip, &retrieval, unused.Receive());
      break;
    }
    case RequestKind::SaveAs:
      hr = kelvane->SaveAs(&rip, name);
      break;
    case RequestKind::Reset:
      hr = kelvane->Reset(&rip);
      break;
  }
  if (FAILED(hr)) {
    // Kelvane told the callback already, inside the call: that answer goes.
    m_book->Drop(number);
    return kind == RequestKind::SaveAs ? RaiseSaveAs(kelvane.Get(), hr, name)
                                       : RaiseKelvane(kelvane.Get(), hr);
  }
  m_book->Accept(number);
  *request = number;
  return S_OK;
}

STDMETHODIMP CKelvaneDomain::BeginCount(long* request) {
  if (!request) return E_POINTER;
  *request = 0;
  return Begin(RequestKind::Count, 0, 0, nullptr, request);
}

STDMETHODIMP CKelvaneDomain::BeginTypeNames(VARIANT sort, VARIANT filter, long* request) {
  if (!request) return E_POINTER;
  *request = 0;
  int sortMode = 0, filterMode = 0;
  RETURN_IF_FAILED(
      ModeFrom(sort, ModeKind::Sort, IID_IKelvaneDomain, L"BeginTypeNames", &sortMode));
  RETURN_IF_FAILED(
      ModeFrom(filter, ModeKind::Filter, IID_IKelvaneDomain, L"BeginTypeNames", &filterMode));
  return Begin(RequestKind::TypeNames, sortMode, filterMode, nullptr, request);
}

STDMETHODIMP CKelvaneDomain::BeginSaveAs(BSTR name, long* request) {
  if (!request) return E_POINTER;
  *request = 0;
  return Begin(RequestKind::SaveAs, 0, 0, name, request);
}

STDMETHODIMP CKelvaneDomain::BeginReset(long* request) {
  if (!request) return E_POINTER;
  *request = 0;
  return Begin(RequestKind::Reset, 0, 0, nullptr, request);
}

STDMETHODIMP CKelvaneDomain::get_OnResult(VARIANT* handler) {
  if (!handler) return E_POINTER;
  VariantInit(handler);
  CritSecLock lock(m_critsec);
  handler->vt = VT_DISPATCH;
  handler->pdispVal = m_handler.Get();
  if (handler->pdispVal) handler->pdispVal->AddRef();
  return S_OK;
}

HRESULT CKelvaneDomain::SetHandler(const VARIANT& given) {
  const VARIANT& value = Dereferenced(given);
  ComPtr<IDispatch> handler;
  const VARTYPE type = value.vt & ~VT_BYREF;
  const bool byRef = (value.vt & VT_BYREF) != 0;
  if (type == VT_DISPATCH || type == VT_UNKNOWN) {
    IUnknown* object = byRef ? (value.ppunkVal ? *value.ppunkVal : nullptr) : value.punkVal;
    if (object && FAILED(QueryInto(object, IID_IDispatch, &handler))) {
      return RaiseDomain(DISP_E_TYPEMISMATCH,
                         L"OnResult: the object cannot be called: it has no IDispatch.");
    }
  } else if (value.vt != VT_EMPTY && value.vt != VT_NULL) {
    WideText text;
    text.Append(L"OnResult must be an object (with a method OnResult, or a function), or Nothing "
                L"or null to remove it; ")
        .Append(VariantKindName(value)).Append(L" was given.");
    return RaiseDomain(DISP_E_TYPEMISMATCH, text.Get());
  }
  ComPtr<IDispatch> previous;
  {
    CritSecLock lock(m_critsec);
    previous.Swap(m_handler);
    m_handler.Swap(handler);
  }
  return S_OK;  // the previous handler goes outside the lock
}

STDMETHODIMP CKelvaneDomain::put_OnResult(VARIANT handler) { return SetHandler(handler); }

STDMETHODIMP CKelvaneDomain::putref_OnResult(VARIANT handler) { return SetHandler(handler); }

STDMETHODIMP CKelvaneDomain::Wait(VARIANT milliseconds, VARIANT_BOOL* answered) {
  if (!answered) return E_POINTER;
  *answered = VARIANT_FALSE;
  DWORD limit = INFINITE;
  const VARIANT& value = Dereferenced(milliseconds);
  if (!IsLeftOut(value)) {
    ScopedVariant number;
    if (!IsNumber(value)) {
      WideText text;
      text.Append(L"Wait: milliseconds must be a number from 0 to 2147483647 (or left out, to wait "
                  L"as long as it takes); ")
          .Append(VariantKindName(value)).Append(L" was given.");
      return RaiseDomain(DISP_E_TYPEMISMATCH, text.Get());
    }
    if (FAILED(VariantChangeType(number.Receive(), const_cast<VARIANT*>(&value), 0, VT_I4)) || number.Get().lVal < 0) {
      return RaiseDomain(E_INVALIDARG,
                         L"Wait: milliseconds must be a number from 0 to 2147483647 (or left out, "
                         L"to wait as long as it takes).");
    }
    limit = static_cast<DWORD>(number.Get().lVal);
  }
  ComPtr<CResultBook> book = m_book;
  *answered = book->WaitAnswered(limit) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CKelvaneDomain::Unpack(IKelvane* kelvane, const Answer& answer, VARIANT* result) {
  switch (answer.kind) {
    case RequestKind::Count: {
      long count = 0;
      const HRESULT hr = kelvane->UnpackNoOfTypes(answer.data.Get(), &count);
      if (FAILED(hr)) return hr;
      result->vt = VT_I4;
      result->lVal = count;
      return S_OK;
    }
    case RequestKind::TypeNames: {
      TavRetrievalParams retrieval = {};
      ComPtr<IEnumTypeNames> names;
      HRESULT hr = kelvane->UnpackTypeNames(answer.data.Get(), &retrieval, names.Receive());
      if (FAILED(hr)) return hr;
      ITypeNames* collection = nullptr;
      hr = names ? MakeCollection(names.Get(), retrieval.noOfElts, answer.sort, answer.filter,
                                  &collection)
                 : E_POINTER;
      if (FAILED(hr)) return hr;
      result->vt = VT_DISPATCH;
      result->pdispVal = collection;
      return S_OK;
    }
    default:
      return S_OK;  // nothing to unpack: the status is the answer
  }
}

void CKelvaneDomain::DeliverReady() {
  Answer answer;
  while (m_book->TakeReady(&answer)) {
    ScopedVariant result;
    HRESULT status = answer.status;
    ComPtr<IKelvane> kelvane;
    {
      CritSecLock lock(m_critsec);
      kelvane = m_kelvane;
    }
    if (FAILED(status)) {
      RememberText(answer.data.Get());
    } else if (kelvane) {
      const HRESULT unpacked = Unpack(kelvane.Get(), answer, result.Receive());
      if (FAILED(unpacked)) {
        status = unpacked;
        result.Reset();
        RememberTrace(kelvane.Get());
      }
    }
    ComPtr<IDispatch> handler;
    {
      CritSecLock lock(m_critsec);
      handler = m_handler;
    }
    if (handler) CallHandler(handler.Get(), answer.request, status, result.Get());
    ComPtr<IDispatch> sinks[CEventPoint::kMaxSinks];
    const ULONG sinkCount = m_events.Sinks(sinks);
    for (ULONG i = 0; i < sinkCount; ++i) CallSink(sinks[i].Get(), answer.request, status, result.Get());
    m_book->Finished(answer.request);
  }
}

STDMETHODIMP CKelvaneDomain::InterfaceSupportsErrorInfo(REFIID iid) {
  return InlineIsEqualGUID(iid, IID_IKelvaneDomain) ? S_OK : S_FALSE;
}

STDMETHODIMP CKelvaneDomain::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (!points) return E_POINTER;
  return EnumOnePoint(&m_events, points);
}

STDMETHODIMP CKelvaneDomain::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (!InlineIsEqualGUID(iid, DIID__IKelvaneDomainEvents)) return CONNECT_E_NOCONNECTION;
  m_events.AddRef();
  *point = &m_events;
  return S_OK;
}

STDMETHODIMP CKelvaneDomain::GetClassInfo(ITypeInfo** info) {
  return AutomationTypeInfo(CLSID_KelvaneDomain, info);
}

STDMETHODIMP CKelvaneDomain::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  *guid = GUID_NULL;
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
  *guid = DIID__IKelvaneDomainEvents;
  return S_OK;
}
