// kelvane-surrogate.exe /PROCESSID:{CLSID}: hosts a registered in-process
// server for other processes. The COM run time starts it when a class whose
// AppID names it in DllSurrogate is created out of process. One surrogate
// serves every client (its class object is registered for multiple use), and
// it ends once its hosted objects and every reference and lock on its class
// object have been gone for a while, or when nobody creates anything soon
// after its start. It also ends when every client that created an object has
// ended: Wine never releases what a dead client held, so that would be left
// for ever.
//
// kelvane-surrogate.exe /RegServer (or /UnregServer) writes (or removes) the
// hosting of Kelvane by this program, and exits 0 on success.
#include <windows.h>
#include <objbase.h>

#include "com/ComApartment.h"
#include "surrogate/HostedServer.h"
#include "surrogate/Hosting.h"
#include "surrogate/SurrogateFactory.h"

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

class Registration {
 public:
  Registration(REFCLSID clsid, IUnknown* factory) : m_clsid(clsid), m_factory(factory) {}
  ~Registration() { Revoke(); }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

  HRESULT Register() {
    return CoRegisterClassObject(m_clsid, m_factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                 &m_cookie);
  }
  void Revoke() {
    if (m_cookie) CoRevokeClassObject(m_cookie);
    m_cookie = 0;
  }

 private:
  CLSID m_clsid;
  IUnknown* m_factory;
  DWORD m_cookie = 0;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int status = 0;
  if (RunHostingSwitch(argc, argv, &status)) return status;
  CLSID clsid;
  if (!ParseClass(argc, argv, &clsid)) return 2;
  ComApartment apartment(COINIT_MULTITHREADED);
  if (FAILED(apartment.Result())) return 1;
  HostedServer server;
  if (FAILED(server.Load(clsid))) return 1;
  ClientProcesses clients;
  SurrogateFactory factory(server, clients);
  Registration registration(clsid, &factory);
  if (FAILED(registration.Register())) return 1;

  const ULONGLONG started = GetTickCount64();
  ULONGLONG quietSince = 0;  // since when there has been nothing to serve; 0 while serving
  LONG quietCreations = 0;
  for (;;) {
    Sleep(kPollMs);
    const ULONGLONG now = GetTickCount64();
    const bool waiting = factory.Creations() == 0 && now - started < kFirstCreationMs;
    if (!clients.AllGone() && (waiting || !server.Idle())) {
      quietSince = 0;
      continue;
    }
    // Nothing left to serve (or only what dead clients held): once that has
    // lasted, with no creation in between, stop taking creations.
    if (!quietSince || factory.Creations() != quietCreations) {
      quietSince = now;
      quietCreations = factory.Creations();
    }
    if (now - quietSince < kLingerMs) continue;
    quietSince = 0;
    // A client that was handed the class object just before the revoke may
    // still come: it is served if it does so within the grace period.
    const LONG creations = factory.Creations();
    registration.Revoke();
    Sleep(kRevokeGraceMs);
    const bool nobodyCame = factory.Creations() == creations;
    if (clients.AllGone() && nobodyCame) {
      // What is left nobody can reach; its code must not be unloaded under
      // it, so the process ends here.
      ExitProcess(0);
    }
    // Look again, since a creation or a client's reference on the class
    // object may have come meanwhile; if so, serve on.
    if (nobodyCame && server.Idle() && factory.Unused()) break;
    if (FAILED(registration.Register())) break;
  }
  return 0;
}
