#include "tests/support/TraceReader.h"

#include <gtest/gtest.h>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "kelvane.h"

std::optional<std::wstring> ReadTrace(IUnknown* object) {
  ComPtr<ITavHelperBase> helper;
  EXPECT_EQ(S_OK, object->QueryInterface(IID_ITavHelperBase, helper.ReceiveVoid()));
  if (!helper) return std::nullopt;
  ScopedBstr text;
  EXPECT_EQ(S_OK, helper->GetLastErrorInfo(text.Receive()));
  if (!text) return std::nullopt;
  return std::wstring(text.Get(), text.Length());
}

std::wstring TraceText(IUnknown* object) {
  const std::optional<std::wstring> trace = ReadTrace(object);
  return trace ? *trace : L"<null>";
}
