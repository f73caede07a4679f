#include "automation/Raise.h"

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "com/WideText.h"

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

void AppendResult(WideText* text, HRESULT hr) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  wchar_t digits[11] = L"0x";
  for (int i = 0; i < 8; ++i)
    digits[2 + i] = kHex[(static_cast<unsigned long>(hr) >> (28 - 4 * i)) & 0xF];
  digits[10] = L'\0';
  text->Append(digits);
  wchar_t message[256];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(hr), 0, message, 256, nullptr);
  while (length && (message[length - 1] == L'\n' || message[length - 1] == L'\r' ||
                    message[length - 1] == L' ')) {
    --length;
  }
  if (length) text->Append(L" (").Append(message, length).Append(L")");
}
