#include "automation/KelvaneDomain.h"

#include <olectl.h>

#include <utility>

#include "automation/KelvaneAccess.h"
#include "automation/Modes.h"
#include "automation/Raise.h"
#include "automation/TypeNamesObject.h"
#include "automation/VariantKind.h"
#include "com/ComObject.h"
#include "com/ReturnIfFailed.h"
#include "com/ScopedVariant.h"
#include "com/WideText.h"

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
