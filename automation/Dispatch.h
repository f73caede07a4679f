#pragma once
// IDispatch for a dual interface, by its description in the module's type
// library: late-bound calls reach the same vtable methods that early-bound
// clients call.
#include <windows.h>
#include <oaidl.h>

#include "automation/TypeInfo.h"

// Invoke on `object`, an interface that `iid` describes. Two allowances for
// script engines: a call as a method may also reach a property get (Wine's
// JScript asks for a property get written as a statement, and for
// _NewEnum, as a method only); and the refusals of the argument checks (a
// wrong count, a type that cannot be converted, a number out of range, a
// property that cannot be set) come back with a description that says what
// the member takes.
HRESULT InvokeMember(void* object, REFGUID iid, DISPID member, REFIID riid, WORD flags,
                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError);
HRESULT MemberIds(REFGUID iid, REFIID riid, LPOLESTR* names, UINT count, DISPID* ids);

template <class Interface, const IID* piid>
class DispatchImpl : public Interface {
 public:
  STDMETHOD(GetTypeInfoCount)(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  STDMETHOD(GetTypeInfo)(UINT index, LCID /*locale*/, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return AutomationTypeInfo(*piid, info);
  }
  STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* names, UINT count, LCID /*locale*/,
                           DISPID* ids) override {
    return MemberIds(*piid, riid, names, count, ids);
  }
  STDMETHOD(Invoke)(DISPID member, REFIID riid, LCID /*locale*/, WORD flags, DISPPARAMS* params,
                    VARIANT* result, EXCEPINFO* exception, UINT* argError) override {
    return InvokeMember(static_cast<Interface*>(this), *piid, member, riid, flags, params, result,
                        exception, argError);
  }
};
