#pragma once
// The controller object (the OB): InitController opens a controller of the
// data folder, CreateServiceObject then gives out command services for it.
#include <windows.h>

#include "com/ComCoClass.h"
#include "com/ComObjectRoot.h"
#include "com/ComPtr.h"
#include "kelvane.h"
#include "simulator/Controller.h"
#include "simulator/ErrorTextSlot.h"

class CTavControllerObject : public CComObjectRootEx<CComMultiThreadModel>,
                             public CComCoClass<CTavControllerObject, &CLSID_TavControllerObject>,
                             public ITavControllerObject,
                             public ITavErrorSource {
 public:
  BEGIN_COM_MAP(CTavControllerObject)
  COM_INTERFACE_ENTRY(ITavControllerObject)
  COM_INTERFACE_ENTRY(ITavErrorSource)
  END_COM_MAP()

  // Once opened, the object stays with its controller: the same name again
  // is S_OK, another one E_UNEXPECTED.
  STDMETHOD(InitController)(BSTR controllerName) override;
  // A new command service for the controller; E_UNEXPECTED before InitController.
  STDMETHOD(CreateServiceObject)(IUnknown** ppServiceObject) override;
  STDMETHOD(GetErrorText)(BSTR* pText) override { return m_errors.CopyTo(pText); }

 private:
  ComPtr<Controller> OpenedController();

  ComPtr<Controller> m_controller;  // under m_critsec
  ErrorTextSlot m_errors;
};
