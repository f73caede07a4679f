#pragma once
// The two objects that take commands for a controller: the command service
// (the BSO that a controller object gives out) and a domain object (what the
// URL binder binds a domain URL to). Both carry commands out the same way
// (CommandDispatch.h) and tell the text of their last failure through
// ITavErrorSource.
#include <windows.h>

#include <memory>

#include "com/ComObject.h"
#include "com/ComObjectRoot.h"
#include "com/ComPtr.h"
#include "com/HandOut.h"
#include "com/ReturnIfFailed.h"
#include "kelvane.h"
#include "simulator/Controller.h"
#include "simulator/ErrorTextSlot.h"
#include "simulator/WorkQueue.h"

class CommandTargetBase {
 public:
  // Every target holds the worker queue from birth, so that the queue's last
  // reference goes with the last target.
  HRESULT ConstructTarget() { return m_queue.Get() ? S_OK : E_OUTOFMEMORY; }
  void SetController(Controller* controller) { m_controller = controller; }

 protected:
  HRESULT Dispatch(TavInParams* rip, TavOutParams* pOut, BSTR verb, BSTR url, BSTR attribute,
                   BSTR argument);

  ComPtr<Controller> m_controller;
  WorkQueueRef m_queue;
  ErrorTextSlot m_errors;
};

class CTavCommandService : public CComObjectRootEx<CComMultiThreadModel>,
                           public CommandTargetBase,
                           public ITavCommandService,
                           public ITavErrorSource {
 public:
  BEGIN_COM_MAP(CTavCommandService)
  COM_INTERFACE_ENTRY(ITavCommandService)
  COM_INTERFACE_ENTRY(ITavErrorSource)
  END_COM_MAP()

  HRESULT FinalConstruct() { return ConstructTarget(); }

  // S_OK while the controller's folder is there.
  STDMETHOD(Ping)() override;
  STDMETHOD(SendCommand)(TavInParams* rip, TavOutParams* pOut, BSTR verb, BSTR url,
                         BSTR attribute, BSTR argument) override {
    return Dispatch(rip, pOut, verb, url, attribute, argument);
  }
  STDMETHOD(GetErrorText)(BSTR* pText) override { return m_errors.CopyTo(pText); }
};

class CTavDomainObject : public CComObjectRootEx<CComMultiThreadModel>,
                         public CommandTargetBase,
                         public ITavDomainObject,
                         public ITavErrorSource {
 public:
  BEGIN_COM_MAP(CTavDomainObject)
  COM_INTERFACE_ENTRY(ITavDomainObject)
  COM_INTERFACE_ENTRY(ITavErrorSource)
  END_COM_MAP()

  HRESULT FinalConstruct() { return ConstructTarget(); }

  // A command's own URL names the domain that it acts on, so a client that
  // moved to another domain of the same controller is answered for that one.
  STDMETHOD(SendCommand)(TavInParams* rip, TavOutParams* pOut, BSTR verb, BSTR url,
                         BSTR attribute, BSTR argument) override {
    return Dispatch(rip, pOut, verb, url, attribute, argument);
  }
  STDMETHOD(GetErrorText)(BSTR* pText) override { return m_errors.CopyTo(pText); }
};

// Makes a target of type T for `controller`, handed out as `riid`.
template <class T>
HRESULT CreateCommandTarget(Controller* controller, REFIID riid, void** ppv) {
  *ppv = nullptr;
  std::unique_ptr<CComObject<T>> target;
  RETURN_IF_FAILED(MakeUnhanded(&target));
  target->SetController(controller);
  return HandOut(&target, riid, ppv);
}
