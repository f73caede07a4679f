#pragma once
// What a test needs to use the component as a client would: strings to hand
// it, and a standalone component made through its creation function.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>

#include <string>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "domain/Kelvane.h"
#include "kelvane.h"

// A BSTR holding exactly `text`, embedded nulls included.
inline ScopedBstr MakeBstr(const std::wstring& text) {
  return ScopedBstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

// A VT_BSTR VARIANT that lends `b` (the caller keeps ownership).
inline VARIANT LentBstr(BSTR b) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = b;
  return v;
}

inline ComPtr<IKelvane> NewKelvane() {
  ComPtr<IKelvane> kelvane;
  EXPECT_EQ(S_OK, CKelvane::CreateInstance(nullptr, IID_IKelvane, kelvane.ReceiveVoid()));
  return kelvane;
}
