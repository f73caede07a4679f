/*
 * Turns a text into the calling thread's COM error object.
 */
#include "simulator/ErrorInfo.h"

#include <oleauto.h>

#include "com/ComPtr.h"

void PublishErrorText(const wchar_t* text) {
  ComPtr<ICreateErrorInfo> create;
  ComPtr<IErrorInfo> info;
  if (text && SUCCEEDED(CreateErrorInfo(create.Receive()))) {
    create->SetSource(const_cast<LPOLESTR>(L"tavsim"));
    if (FAILED(create->SetDescription(const_cast<LPOLESTR>(text))) ||
        FAILED(create->QueryInterface(IID_IErrorInfo, info.ReceiveVoid()))) {
      info.Reset();
    }
  }
  // Still null after a failure above, which clears the older object instead of leaving its stale
  // text.
  SetErrorInfo(0, info.Get());
}
