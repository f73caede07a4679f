// kelvane-surrogate.exe /PROCESSID:{CLSID}: hosts a registered in-process
// server for other processes. The COM run time starts it when a class whose
// AppID names it in DllSurrogate is created out of process. One surrogate
// serves every client (its class object is registered for multiple use).
//
// It serves while any server loaded in it (the hosted DLL and those it
// loaded) holds an object, a lock or queued work and a client that has
// called it lives: its class object, or any hosted object, so that a
// process handed a proxy by the creating client is watched from its first
// call on. (Wine 8 never calls a channel hook's ServerNotify; what it does
// ask for every marshaled interface is the proxy/stub factory that
// CoGetPSClsid names, among the class objects registered in the process
// first: the surrogate routes Kelvane's interfaces to a factory of its own,
// whose stubs note each call's caller, WatchingStubs.h.) Wine never
// releases what a dead client held, so once every such caller has ended
// what is left can never be reached, and the process ends. A process that
// was handed a proxy and has not called yet is not known: until its first
// call the creator's life alone keeps the surrogate. References on the
// class object alone keep it while a caller lives, and otherwise only for a
// while after the last call on it: taking the class object is no call, so
// such a holder cannot be told from a dead one.
// With nothing to serve it lingers a moment, then stops taking creations
// and ends; it also ends when nobody creates anything soon after its start.
//
// kelvane-surrogate.exe /RegServer (or /UnregServer) writes (or removes) the
// hosting of Kelvane by this program, and exits 0 on success.
#include <windows.h>
#include <objbase.h>

#include "com/ComApartment.h"
#include "com/ScopedClassRegistration.h"
#include "surrogate/ClientProcesses.h"
#include "surrogate/ClientSettings.h"
#include "surrogate/HostedServer.h"
#include "surrogate/Hosting.h"
#include "surrogate/SurrogateFactory.h"
#include "surrogate/WatchingStubs.h"

namespace {

constexpr DWORD kPollMs = 100;
constexpr DWORD kFirstCreationMs = 10000;
// How long the surrogate waits with nothing to serve before it stops taking
// creations: a client that lets its last object go and soon creates another
// is served by the same process, instead of racing its end and paying for a
// new one's start.
constexpr DWORD kLingerMs = 1000;
// How long the process stays after its registration is revoked, for a
// client that the run time handed the class object just before: without it,
// that client's first call met a process that had gone.
constexpr DWORD kRevokeGraceMs = 500;
// How long references on the class object alone keep the surrogate after
// the last call when no caller lives.
constexpr DWORD kClassObjectOnlyMs = 10000;

// The class named by "/PROCESSID:{...}" (any case) on the command line.
bool ParseClass(int argc, wchar_t** argv, CLSID* clsid) {
  static const wchar_t kSwitch[] = L"/PROCESSID:";
  const int length = lstrlenW(kSwitch);
  for (int i = 1; i < argc; ++i) {
    if (lstrlenW(argv[i]) > length &&
        CompareStringOrdinal(argv[i], length, kSwitch, length, TRUE) == CSTR_EQUAL) {
      return SUCCEEDED(CLSIDFromString(argv[i] + length, clsid));
    }
  }
  return false;
}

class Surrogate {
 public:
  Surrogate(REFCLSID clsid, const HostedServer& server, ClientProcesses& clients, SurrogateFactory& factory)
      : m_clsid(clsid), m_server(server), m_clients(clients), m_factory(factory), m_started(GetTickCount64()) {}

  // Offers the class object to other processes.
  HRESULT Register() {
    return CoRegisterClassObject(m_clsid, static_cast<IClassFactory*>(&m_factory), CLSCTX_LOCAL_SERVER,
                                 REGCLS_MULTIPLEUSE, m_registration.Receive());
  }

  // Whether anything must still be served now, while the class object is
  // registered (which holds references on it).
  bool Needed() {
    if (m_factory.Creations() == 0 && GetTickCount64() - m_started < kFirstCreationMs) return true;
    return !m_server.Idle() && m_clients.AnyAlive();
  }

  // With the registration revoked: whether nothing needs the process any
  // more. References on the class object alone keep it while a caller
  // lives, or for a while after the last call.
  bool Finished() {
    if (!m_server.Idle()) return !m_clients.AnyAlive();
    if (m_factory.Unused()) return true;
    return !m_clients.AnyAlive() && GetTickCount64() - m_clients.LastCall() >= kClassObjectOnlyMs;
  }

  // Serves until nothing is needed; ends the process at once when what is
  // left belongs to clients that have all ended.
  void Serve() {
    ULONGLONG quietSince = 0;  // since when nothing has been needed; 0 while needed
    LONG quietCreations = 0;
    for (;;) {
      Sleep(kPollMs);
      if (Needed()) {
        quietSince = 0;
        continue;
      }
      const ULONGLONG now = GetTickCount64();
      if (!quietSince || m_factory.Creations() != quietCreations) {
        quietSince = now;
        quietCreations = m_factory.Creations();
      }
      if (now - quietSince < kLingerMs) continue;
      quietSince = 0;
      // A client that was handed the class object just before the revoke may
      // still come: it is served if it does so within the grace period.
      const LONG creations = m_factory.Creations();
      const ULONGLONG lastCall = m_clients.LastCall();
      m_registration.Reset();
      Sleep(kRevokeGraceMs);
      const bool nobodyCame =
          m_factory.Creations() == creations && m_clients.LastCall() == lastCall;
      if (nobodyCame && Finished()) {
        // What is left nobody can reach; its code must not be unloaded under
        // it, so the process ends here.
        if (!m_server.Idle()) ExitProcess(0);
        return;
      }
      // Someone came meanwhile: serve on (a registration that fails now is
      // tried again at the next quiet spell).
      Register();
    }
  }

 private:
  const CLSID m_clsid;
  const HostedServer& m_server;
  ClientProcesses& m_clients;
  SurrogateFactory& m_factory;
  const ULONGLONG m_started;
  ScopedClassRegistration m_registration;  // revoked before the apartment ends
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int status = 0;
  if (RunHostingSwitch(argc, argv, &status)) return status;
  CLSID clsid;
  if (!ParseClass(argc, argv, &clsid)) return 2;
  DropClientSettings();
  // Declared before the apartment, so unloaded after it has ended: ending it
  // releases what clients still hold, which runs the hosted code.
  HostedServer server;
  ClientProcesses clients;
  SurrogateFactory factory(server, clients);
  WatchingStubFactory stubs(clients);
  const ComApartment apartment(COINIT_MULTITHREADED);
  if (FAILED(apartment.Result())) return 1;
  // Before anything is marshaled, so that every stub of a hosted object is
  // one that watches its callers.
  ScopedClassRegistration stubRouting;
  if (FAILED(stubs.Install(stubRouting.Receive()))) return 1;
  if (FAILED(server.Load(clsid))) return 1;
  Surrogate surrogate(clsid, server, clients, factory);
  if (FAILED(surrogate.Register())) return 1;
  surrogate.Serve();
  return 0;
}
