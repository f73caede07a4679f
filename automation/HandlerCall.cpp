#include "automation/HandlerCall.h"

#include <dispex.h>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "com/ScopedVariant.h"

namespace {

constexpr DISPID kEventsOnResult = 1;  // OnResult's DISPID in _IKelvaneDomainEvents

// What a handler raised: its texts freed when the call is over.
class ExceptionTexts {
 public:
  ExceptionTexts() : m_info() {}
  ~ExceptionTexts() {
    SysFreeString(m_info.bstrSource);
    SysFreeString(m_info.bstrDescription);
    SysFreeString(m_info.bstrHelpFile);
  }
  ExceptionTexts(const ExceptionTexts&) = delete;
  ExceptionTexts& operator=(const ExceptionTexts&) = delete;
  EXCEPINFO* Get() { return &m_info; }

 private:
  EXCEPINFO m_info;
};

void Call(IDispatch* target, DISPID member, LONG request, HRESULT status, const VARIANT& result) {
  // The arguments go last first.
  VARIANT arguments[3];
  arguments[0] = result;
  arguments[1].vt = VT_I4;
  arguments[1].lVal = status;
  arguments[2].vt = VT_I4;
  arguments[2].lVal = request;
  DISPPARAMS params = {arguments, nullptr, 3, 0};
  ScopedVariant returned;
  ExceptionTexts raised;
  UINT badArgument = 0;
  target->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                 returned.Receive(), raised.Get(), &badArgument);
}

DISPID OnResultMember(IDispatch* handler) {
  ScopedBstr name;
  if (!name.Assign(L"OnResult")) return DISPID_VALUE;
  DISPID member = DISPID_UNKNOWN;
  // A VBScript class instance answers only IDispatchEx's form.
  ComPtr<IDispatchEx> extended;
  if (SUCCEEDED(QueryInto(handler, __uuidof(IDispatchEx), &extended)) &&
      SUCCEEDED(extended->GetDispID(name.Get(), fdexNameCaseInsensitive, &member))) {
    return member;
  }
  LPOLESTR names[] = {name.Get()};
  if (SUCCEEDED(handler->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member)))
    return member;
  return DISPID_VALUE;
}

}  // namespace

void CallHandler(IDispatch* handler, LONG request, HRESULT status, const VARIANT& result) {
  Call(handler, OnResultMember(handler), request, status, result);
}

void CallSink(IDispatch* sink, LONG request, HRESULT status, const VARIANT& result) {
  Call(sink, kEventsOnResult, request, status, result);
}
