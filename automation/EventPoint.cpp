#include "automation/EventPoint.h"

#include <olectl.h>

#include "com/ComObject.h"
#include "com/ComObjectRoot.h"
#include "kelvaneauto.h"

CEventPoint::~CEventPoint() { DisconnectAll(); }

STDMETHODIMP CEventPoint::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!InlineIsEqualGUID(iid, IID_IUnknown) && !InlineIsEqualGUID(iid, IID_IConnectionPoint))
    return E_NOINTERFACE;
  *ppv = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP CEventPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = DIID__IKelvaneDomainEvents;
  return S_OK;
}

STDMETHODIMP CEventPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  m_container->AddRef();
  *container = m_container;
  return S_OK;
}

STDMETHODIMP CEventPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  // The events' own interface, or any IDispatch: both are called by DISPID.
  ComPtr<IDispatch> dispatch;
  if (FAILED(QueryInto(sink, DIID__IKelvaneDomainEvents, &dispatch)) &&
      FAILED(QueryInto(sink, IID_IDispatch, &dispatch))) {
    return CONNECT_E_CANNOTCONNECT;
  }
  AcquireSRWLockExclusive(&m_lock);
  HRESULT hr = CONNECT_E_ADVISELIMIT;
  for (ULONG i = 0; i < kMaxSinks; ++i) {
    if (m_sinks[i]) continue;
    m_nextCookie = m_nextCookie == MAXDWORD ? 1 : m_nextCookie + 1;
    m_sinks[i].Swap(dispatch);
    *cookie = m_cookies[i] = m_nextCookie;
    hr = S_OK;
    break;
  }
  ReleaseSRWLockExclusive(&m_lock);
  return hr;
}

STDMETHODIMP CEventPoint::Unadvise(DWORD cookie) {
  ComPtr<IDispatch> leaving;
  AcquireSRWLockExclusive(&m_lock);
  for (ULONG i = 0; i < kMaxSinks; ++i) {
    if (m_sinks[i] && m_cookies[i] == cookie) {
      leaving.Swap(m_sinks[i]);
      m_cookies[i] = 0;
      break;
    }
  }
  ReleaseSRWLockExclusive(&m_lock);
  // Released outside the lock: the sink may call back.
  return leaving ? S_OK : CONNECT_E_NOCONNECTION;
}

STDMETHODIMP CEventPoint::EnumConnections(IEnumConnections** connections) {
  if (!connections) return E_POINTER;
  *connections = nullptr;
  return E_NOTIMPL;
}

bool CEventPoint::HasSinks() {
  AcquireSRWLockShared(&m_lock);
  bool any = false;
  for (const auto& sink : m_sinks) any = any || static_cast<bool>(sink);
  ReleaseSRWLockShared(&m_lock);
  return any;
}

ULONG CEventPoint::Sinks(ComPtr<IDispatch> (&sinks)[kMaxSinks]) {
  ULONG count = 0;
  AcquireSRWLockShared(&m_lock);
  for (const auto& sink : m_sinks) {
    if (sink) sinks[count++] = sink;
  }
  ReleaseSRWLockShared(&m_lock);
  return count;
}

void CEventPoint::DisconnectAll() {
  ComPtr<IDispatch> leaving[kMaxSinks];
  AcquireSRWLockExclusive(&m_lock);
  for (ULONG i = 0; i < kMaxSinks; ++i) leaving[i].Swap(m_sinks[i]);
  ReleaseSRWLockExclusive(&m_lock);
}

namespace {

class CEnumOnePoint : public CComObjectRootEx<CComMultiThreadModel>, public IEnumConnectionPoints {
 public:
  BEGIN_COM_MAP(CEnumOnePoint)
  COM_INTERFACE_ENTRY(IEnumConnectionPoints)
  END_COM_MAP()

  ComPtr<IConnectionPoint> m_point;
  volatile LONG m_done = 0;  // 1 once the point was handed out

  STDMETHOD(Next)(ULONG count, IConnectionPoint** points, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (count == 0) return S_OK;
    if (!points || (count > 1 && !fetched)) return E_POINTER;
    if (InterlockedExchange(&m_done, 1)) return S_FALSE;
    m_point->AddRef();
    points[0] = m_point.Get();
    if (fetched) *fetched = 1;
    return count == 1 ? S_OK : S_FALSE;
  }
  STDMETHOD(Skip)(ULONG count) override {
    if (count == 0) return S_OK;
    return InterlockedExchange(&m_done, 1) == 0 && count == 1 ? S_OK : S_FALSE;
  }
  STDMETHOD(Reset)() override {
    InterlockedExchange(&m_done, 0);
    return S_OK;
  }
  STDMETHOD(Clone)(IEnumConnectionPoints** copy) override {
    if (!copy) return E_POINTER;
    const HRESULT hr = EnumOnePoint(m_point.Get(), copy);
    if (SUCCEEDED(hr)) static_cast<CEnumOnePoint*>(*copy)->m_done = m_done;
    return hr;
  }
};

}  // namespace

HRESULT EnumOnePoint(IConnectionPoint* point, IEnumConnectionPoints** points) {
  *points = nullptr;
  CComObject<CEnumOnePoint>* object = nullptr;
  const HRESULT hr = CComObject<CEnumOnePoint>::CreateInstance(&object);
  if (hr != S_OK) return CreationFailure(hr);
  object->m_point = point;
  object->AddRef();
  *points = object;
  return S_OK;
}
