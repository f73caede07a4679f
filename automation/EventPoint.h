#pragma once
// The connection point of _IKelvaneDomainEvents, part of the KelvaneDomain
// object (its references are the object's): clients that connect to events
// (VBA WithEvents, .NET, C++) Advise a sink here and are called as
// OnResult(request, status, result) beside the OnResult property.
#include <windows.h>
#include <ocidl.h>

#include "com/ComPtr.h"

class CEventPoint : public IConnectionPoint {
 public:
  static constexpr ULONG kMaxSinks = 16;

  explicit CEventPoint(IConnectionPointContainer* container) : m_container(container) {}
  ~CEventPoint();
  CEventPoint(const CEventPoint&) = delete;
  CEventPoint& operator=(const CEventPoint&) = delete;

  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override { return m_container->AddRef(); }
  STDMETHOD_(ULONG, Release)() override { return m_container->Release(); }

  STDMETHOD(GetConnectionInterface)(IID* iid) override;
  STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** container) override;
  STDMETHOD(Advise)(IUnknown* sink, DWORD* cookie) override;
  STDMETHOD(Unadvise)(DWORD cookie) override;
  STDMETHOD(EnumConnections)(IEnumConnections** connections) override;

  // Whether any sink is connected.
  bool HasSinks();
  // Copies of the sinks connected now, to be called without the lock.
  ULONG Sinks(ComPtr<IDispatch> (&sinks)[kMaxSinks]);
  // Drops every sink (the object goes).
  void DisconnectAll();

 private:
  IConnectionPointContainer* m_container;
  SRWLOCK m_lock = SRWLOCK_INIT;
  ComPtr<IDispatch> m_sinks[kMaxSinks];
  DWORD m_cookies[kMaxSinks] = {};
  DWORD m_nextCookie = 0;
};

// IEnumConnectionPoints over the one point of a container.
HRESULT EnumOnePoint(IConnectionPoint* point, IEnumConnectionPoints** points);
