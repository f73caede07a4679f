#pragma once
// CKelvane: the configuration-domain component. Init ties it to one domain of
// one controller; every request then becomes one command to the
// controller-access components.
#include <windows.h>

#include <atomic>

#include "com/ComCoClass.h"
#include "com/ComObjectRoot.h"
#include "com/ComPtr.h"
#include "com/SrwLock.h"
#include "domain/Connection.h"
#include "domain/SourceLocation.h"
#include "helperbase/TavHelperBase.h"
#include "kelvane.h"

struct FailureSite;
struct RequestShape;
class RequestSteps;

class CKelvane : public CComObjectRootEx<CComMultiThreadModel>,
                 public CComCoClass<CKelvane, &CLSID_Kelvane>,
                 public CTavHelperBase,
                 public IKelvane,
                 public ITavSubscribe {
 public:
  CKelvane() = default;

  BEGIN_COM_MAP(CKelvane)
  COM_INTERFACE_ENTRY(IKelvane)
  COM_INTERFACE_ENTRY(ITavHelperBase)
  COM_INTERFACE_ENTRY(ITavSubscribe)
  END_COM_MAP()

  // A helper base whose lock could not be made fails the creation.
  HRESULT FinalConstruct() { return ConstructionResult(); }

  // IKelvane
  STDMETHOD(Init)(BSTR url) override;
  STDMETHOD(GetAllTypeNames)(TavInParams* rip, TavRetrievalParams* pRetPar,
                             IEnumTypeNames** ppTypeNames) override;
  STDMETHOD(UnpackTypeNames)(VARIANT var, TavRetrievalParams* pRetPar,
                             IEnumTypeNames** ppTypeNames) override;
  STDMETHOD(GetNoOfTypes)(TavInParams* rip, long* num_types) override;
  STDMETHOD(UnpackNoOfTypes)(VARIANT var, long* num_types) override;
  STDMETHOD(SaveAs)(TavInParams* rip, BSTR destfile) override;
  STDMETHOD(Reset)(TavInParams* rip) override;

  // ITavSubscribe
  STDMETHOD(Subscribe)(TavInParams* prin, TavEventParams* pRep, unsigned long* cookie) override;
  STDMETHOD(Unsubscribe)(TavInParams* prin, unsigned long dw) override;

 private:
  // The file that every trace entry of this component names.
  static const char* ImplFile() { return SourceFileName(kKelvaneImplPath); }

  // Builds a whole new connection for `url`, recording each failure.
  HRESULT Connect(BSTR url, const wchar_t* controller, ComPtr<Connection>* made);
  // Makes the three components into locals and hands them to `made` only
  // when all are there, so a failure needs no clean-up: what was made is
  // released as this returns (ConnectionParts' order), before the caller
  // records the failure at `failed`.
  HRESULT MakeParts(BSTR url, BSTR controller, ConnectionParts* made, FailureSite* failed);
  HRESULT BindDomainObject(BSTR url, ComPtr<ITavDomainObject>* bound);
  // Points an initialised object at `url` within `current`'s controller.
  HRESULT Reconnect(const ComPtr<Connection>& current, BSTR url, const wchar_t* controller);
  // A reference to the current connection; empty before the first Init.
  ComPtr<Connection> CurrentConnection();

  // The one request frame (domain/RequestFrame.h) that every requesting
  // operation runs.
  HRESULT RunRequest(TavInParams* rip, const RequestShape& shape, RequestSteps& steps);
  // Writes a failure the way `site` says and returns hr.
  HRESULT ReportFailure(const FailureSite& site, HRESULT hr);

  // True once the first Init has stored a connection; never false again.
  std::atomic<bool> m_initialized{false};
  // The connection, replaced whole by Init (exclusive) and read by each
  // request (shared), which then works with that record alone. A lock of its
  // own: the trace's lock is held while a controller gives its error text,
  // and no request waits for that. Nothing is called with this lock held: a
  // record that is swapped out is released after the lock is left.
  SrwLock m_connectionLock;
  ComPtr<Connection> m_connection;
};
