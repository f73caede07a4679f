#pragma once
// Connection: what a successful Init ties a CKelvane to, as one counted
// record: the stored URL, the bound domain object, the OB, the command
// service and the controller name. The names follow the controller-access
// components: the OB is the controller object (ITavControllerObject) made
// for the named controller; the BSO is the object it hands out for commands,
// which is queried for its command service (ITavCommandService). A record
// never changes once it is shared.
// The object keeps the current record; every request takes a reference of
// its own for its whole run, so an Init that swaps in a record with another
// URL never frees what a running request still sends.
#include <windows.h>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "kelvane.h"

enum class CommandTarget { kCommandService, kDomainObject };

// One command target of a connection, resolved once per request: the object
// the command goes to (and that a failed send's error text is asked of), and
// the call that sends to it.
struct ResolvedTarget {
  IUnknown* object;
  HRESULT (*sendCommand)(IUnknown* object, TavInParams* rip, TavOutParams* out, BSTR verb,
                         BSTR url, BSTR attribute, BSTR argument);
};

// The three components of a connection, as Init gathers them. Members go in
// reverse order, which is the order a failed Init releases them in: the OB,
// the command service, the bound domain object.
struct ConnectionParts {
  ComPtr<ITavDomainObject> domainObject;
  ComPtr<ITavCommandService> commandService;
  ComPtr<ITavControllerObject> controllerObject;
};

class Connection {
 public:
  // A record with copies of `url` and `controllerName` (each up to its first
  // null) and no components yet; empty when memory runs out.
  static ComPtr<Connection> New(const wchar_t* url, const wchar_t* controllerName);
  // A record for `url` with this one's controller name and components.
  ComPtr<Connection> WithUrl(const wchar_t* url) const;
  // Takes the components over; only before the record is shared.
  void Take(ConnectionParts&& parts);

  ULONG AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
  ULONG Release();

  BSTR Url() const { return m_url.Get(); }
  BSTR ControllerName() const { return m_controllerName.Get(); }
  ITavControllerObject* ControllerObject() const { return m_controllerObject.Get(); }
  // Where a command for `target` goes.
  ResolvedTarget Target(CommandTarget target) const;
  // One SendCommand to `target`, with this record's URL itself.
  HRESULT Send(const ResolvedTarget& target, TavInParams* rip, TavOutParams* out, BSTR verb,
               BSTR attribute, BSTR argument) const {
    return target.sendCommand(target.object, rip, out, verb, m_url.Get(), attribute, argument);
  }

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

 private:
  Connection() = default;
  // Members go in reverse order: the controller name, the command service,
  // the OB, the bound domain object, the URL.
  ~Connection() = default;

  volatile LONG m_refs = 0;
  ScopedBstr m_url;
  ComPtr<ITavDomainObject> m_domainObject;
  ComPtr<ITavControllerObject> m_controllerObject;
  ComPtr<ITavCommandService> m_commandService;
  ScopedBstr m_controllerName;
};
