#pragma once
// The class object that the surrogate registers for other processes: each
// CreateInstance asks the hosted DLL's own class object (taken and given back
// per call, so that holding it never keeps the DLL busy). It counts the
// references and locks that other processes hold on it.
#include <windows.h>
#include <unknwn.h>

#include "surrogate/ClientProcesses.h"
#include "surrogate/HostedServer.h"

class SurrogateFactory : public IClassFactory {
 public:
  SurrogateFactory(const HostedServer& server, ClientProcesses& clients)
      : m_server(server), m_clients(clients) {}

  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** ppv) override;
  STDMETHOD(LockServer)(BOOL lock) override;

  // Nothing but the surrogate's own reference, and no lock.
  bool Unused();
  // Creations so far.
  LONG Creations() { return InterlockedCompareExchange(&m_creations, 0, 0); }

 private:
  const HostedServer& m_server;
  ClientProcesses& m_clients;  // told of every caller
  volatile LONG m_refs = 1;  // the surrogate's own, for its whole life
  volatile LONG m_locks = 0;
  volatile LONG m_creations = 0;
};
