// KelvaneDomain: the Begin requests, OnResult and Wait, and the delivery of
// the answers to the handler and the connected sinks.
#include "automation/HandlerCall.h"
#include "automation/KelvaneAccess.h"
#include "automation/KelvaneDomain.h"
#include "automation/Modes.h"
#include "automation/Raise.h"
#include "automation/VariantKind.h"
#include "com/ReturnIfFailed.h"
#include "com/ScopedVariant.h"
#include "com/WideText.h"

namespace {

// E_ILLEGAL_METHOD_CALL: a method called when it cannot be.
constexpr HRESULT kNobodyListens = static_cast<HRESULT>(0x8000000EL);

}  // namespace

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
    // The client's handlers are let go before the answer counts as
    // finished: a client that has waited for it may then destroy them.
    {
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
    }
    m_book->Finished(answer.request);
  }
}
