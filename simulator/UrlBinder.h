#pragma once
// The URL binder: binds a domain URL to a domain object of its controller.
// A URL that names no domain fails the binding through the result record
// (a failing status and the reason as VT_BSTR data); bad arguments fail the
// call itself.
#include <windows.h>

#include "com/ComCoClass.h"
#include "com/ComObjectRoot.h"
#include "kelvane.h"

class CTavUrlBinder : public CComObjectRootEx<CComMultiThreadModel>,
                      public CComCoClass<CTavUrlBinder, &CLSID_TavUrlBinder>,
                      public ITavUrlBinder {
 public:
  BEGIN_COM_MAP(CTavUrlBinder)
  COM_INTERFACE_ENTRY(ITavUrlBinder)
  END_COM_MAP()

  STDMETHOD(BindUrl)(long reserved, TavOutParams* pOut, BSTR url, REFIID riid, void** ppv) override;
};
