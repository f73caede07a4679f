#include "automation/Raise.h"

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"

const wchar_t kAutomationSource[] = L"Kelvane.Automation";

HRESULT Raise(REFIID iid, HRESULT hr, const wchar_t* description) {
  ComPtr<ICreateErrorInfo> create;
  if (FAILED(CreateErrorInfo(create.Receive()))) return hr;
  create->SetGUID(iid);
  create->SetSource(const_cast<LPOLESTR>(kAutomationSource));
  create->SetDescription(const_cast<LPOLESTR>(description ? description : L""));
  ComPtr<IErrorInfo> info;
  if (SUCCEEDED(create.As(IID_IErrorInfo, &info))) SetErrorInfo(0, info.Get());
  return hr;
}

HRESULT RaiseInto(EXCEPINFO* info, HRESULT hr, const wchar_t* description) {
  if (!info) return hr;
  ScopedBstr source, text;
  if (!source.Assign(kAutomationSource) || !text.Assign(description ? description : L""))
    return hr;
  *info = EXCEPINFO{};
  info->bstrSource = source.Release();
  info->bstrDescription = text.Release();
  info->scode = hr;
  return DISP_E_EXCEPTION;
}
