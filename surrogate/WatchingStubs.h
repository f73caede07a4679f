#pragma once
// The stubs of the hosted objects' interfaces, made so that every call that
// reaches one notes its caller among the client processes. A process that
// was handed a proxy by another client, without creating anything itself,
// is then watched from its first call on, as a creating one is from its
// creation: the surrogate does not end under it when the creator ends.
//
// COM finds a stub's factory through the interface's proxy/stub class;
// this process routes Kelvane's interfaces to a class of its own, whose
// class object asks the factory that the registry names for the interface
// and wraps each stub it makes. Proxies pass through unchanged. A call costs
// one look-up of its caller's process id, found in the list of those already
// watched.
#include <windows.h>
#include <objidl.h>

#include "surrogate/ClientProcesses.h"

class WatchingStubFactory : public IPSFactoryBuffer {
 public:
  explicit WatchingStubFactory(ClientProcesses& clients) : m_clients(clients) {}
  WatchingStubFactory(const WatchingStubFactory&) = delete;
  WatchingStubFactory& operator=(const WatchingStubFactory&) = delete;

  // Routes each of Kelvane's interfaces that has a registered proxy/stub
  // class through this factory, in this process only. The class object
  // registered for it is returned in `cookie`, which the caller revokes
  // before its apartment ends. Interfaces without one are left alone, so
  // their marshaling fails as it would have.
  HRESULT Install(DWORD* cookie);

  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(CreateProxy)(IUnknown* outer, REFIID iid, IRpcProxyBuffer** proxy, void** ppv) override;
  STDMETHOD(CreateStub)(REFIID iid, IUnknown* server, IRpcStubBuffer** stub) override;

 private:
  struct Routed {
    IID iid;
    CLSID factory;  // the proxy/stub class the registry names for it
  };

  // The registered factory of `iid`; E_NOINTERFACE if it is not routed here.
  HRESULT RealFactory(REFIID iid, IPSFactoryBuffer** factory) const;

  ClientProcesses& m_clients;
  static constexpr size_t kMostRouted = 16;
  Routed m_routed[kMostRouted] = {};
  size_t m_count = 0;  // written by Install before any stub is made
  volatile LONG m_refs = 1;  // its owner's, for the whole life of the process
};
