#include "automation/Dispatch.h"

#include "automation/ArgumentText.h"
#include "automation/Raise.h"
#include "com/ComPtr.h"

HRESULT MemberIds(REFGUID iid, REFIID riid, LPOLESTR* names, UINT count, DISPID* ids) {
  if (!InlineIsEqualGUID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (!names || !ids) return E_POINTER;
  ComPtr<ITypeInfo> info;
  const HRESULT hr = AutomationTypeInfo(iid, info.Receive());
  if (FAILED(hr)) return hr;
  return info->GetIDsOfNames(names, count, ids);
}

HRESULT InvokeMember(void* object, REFGUID iid, DISPID member, REFIID riid, WORD flags,
                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError) {
  if (!InlineIsEqualGUID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  // A caller that passes no parameters at all means none.
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  if (!params) params = &none;
  ComPtr<ITypeInfo> info;
  HRESULT hr = AutomationTypeInfo(iid, info.Receive());
  if (FAILED(hr)) return hr;
  if (flags & DISPATCH_METHOD) flags |= DISPATCH_PROPERTYGET;
  UINT badArgument = static_cast<UINT>(-1);
  // The system's Invoke lets extra arguments pass unseen: they are refused here.
  const int most = MostArguments(iid, member, flags);
  if (most >= 0 && params->cArgs > static_cast<UINT>(most)) {
    hr = DISP_E_BADPARAMCOUNT;
  } else {
    hr = info->Invoke(object, member, flags, params, result, exception, &badArgument);
  }
  if (argError) *argError = badArgument;
  if (!IsArgumentRefusal(hr)) return hr;
  ArgumentText text(info.Get(), member, flags, params, badArgument);
  // A value of a kind that cannot be converted at all is, to a script, a
  // wrong type like any other.
  const HRESULT number = hr == DISP_E_BADVARTYPE ? DISP_E_TYPEMISMATCH : hr;
  return RaiseInto(exception, number, text.Describe(hr));
}
