#pragma once
// CKelvane: the configuration-domain component. Init ties it to one domain of
// one controller; every request then becomes one command to the
// controller-access components.
#include <windows.h>

#include "com/ComCoClass.h"
#include "com/ComObjectRoot.h"
#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "helperbase/TavHelperBase.h"
#include "kelvane.h"

struct FailureSite;
struct RequestShape;
class RequestSteps;
enum class CommandTarget;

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
  HRESULT BindDomainObject(BSTR url);

  // The one request frame (domain/RequestFrame.h) that every requesting
  // operation runs.
  HRESULT RunRequest(TavInParams* rip, const RequestShape& shape, RequestSteps& steps);
  // Writes a failure the way `site` says and returns hr.
  HRESULT ReportFailure(const FailureSite& site, HRESULT hr);
  // The object that a command for `target` goes to.
  IUnknown* CommandTargetObject(CommandTarget target) const;
  // One SendCommand to `target` with the stored URL.
  HRESULT SendTo(CommandTarget target, TavInParams* rip, TavOutParams* out, BSTR verb,
                 BSTR attribute, BSTR argument);

  // The connection. Written only by Init, read without a lock: a client
  // initialises an object before sharing it between threads.
  // Destroyed in reverse order: the controller name, the command service,
  // the OB, the bound domain object, the URL.
  bool m_initialized = false;
  ScopedBstr m_url;
  ComPtr<ITavDomainObject> m_domainObject;
  ComPtr<ITavControllerObject> m_controllerObject;
  ComPtr<ITavCommandService> m_commandService;
  ScopedBstr m_controllerName;
};
