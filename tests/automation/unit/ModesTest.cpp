// The sort and filter arguments: every kind of value a script may pass.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "automation/Modes.h"
#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "kelvaneauto.h"

namespace {

const wchar_t kSorts[] =
    L"; allowed are the numbers 1 to 8, or the names ascending, ascending-nocase, descending, "
    L"descending-nocase, natural, natural-nocase and natural-mixed.";
const wchar_t kFilters[] =
    L"; allowed are the numbers 1 to 3, or the names letters, digits and alnum.";

// The raised description. The error object made its copy itself, past the
// allocation seam: it goes back the same way, so the string count stays true.
std::wstring RaisedDescription() {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.Receive()) != S_OK || !info) return L"(none)";
  BSTR text = nullptr;
  info->GetDescription(&text);
  std::wstring description = text ? text : L"";
  auto systemFree = reinterpret_cast<void(WINAPI*)(BSTR)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"oleaut32.dll"), "SysFreeString")));
  systemFree(text);
  return description;
}

struct Case {
  const char* what;
  VARIANT value;
  ModeKind kind;
  HRESULT hr;
  int mode;
  std::wstring description;
};

VARIANT Of(VARTYPE type, long number = 0, const wchar_t* text = nullptr) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  if (type == VT_I4 || type == VT_ERROR) v.lVal = number;
  if (type == VT_I2) v.iVal = static_cast<SHORT>(number);
  if (type == VT_R8) v.dblVal = number + 0.25;
  if (type == VT_BOOL) v.boolVal = number ? VARIANT_TRUE : VARIANT_FALSE;
  if (type == VT_BSTR) v.bstrVal = SysAllocString(text);
  return v;
}

TEST(AutomationModes, EveryKindOfValue) {
  VARIANT inner = Of(VT_BSTR, 0, L"natural");
  VARIANT byRef;
  VariantInit(&byRef);
  byRef.vt = VT_BYREF | VT_VARIANT;
  byRef.pvarVal = &inner;
  VARIANT wide;  // a whole number that 32 bits do not hold
  VariantInit(&wide);
  wide.vt = VT_R8;
  wide.dblVal = 5000000000.0;
  Case cases[] = {
      {"left out", Of(VT_ERROR, DISP_E_PARAMNOTFOUND), ModeKind::Sort, S_OK, 0, L""},
      {"Empty", Of(VT_EMPTY), ModeKind::Sort, S_OK, 0, L""},
      {"Null", Of(VT_NULL), ModeKind::Filter, S_OK, 0, L""},
      {"a name", Of(VT_BSTR, 0, L"natural-mixed"), ModeKind::Sort, S_OK, 8, L""},
      {"a name by reference", byRef, ModeKind::Sort, S_OK, 6, L""},
      {"a filter name", Of(VT_BSTR, 0, L"alnum"), ModeKind::Filter, S_OK, 3, L""},
      {"a digit as text", Of(VT_BSTR, 0, L"3"), ModeKind::Sort, S_OK, 3, L""},
      {"a Long", Of(VT_I4, 5), ModeKind::Sort, S_OK, 5, L""},
      {"an Integer", Of(VT_I2, 2), ModeKind::Filter, S_OK, 2, L""},
      {"a Double rounds", Of(VT_R8, 1), ModeKind::Sort, S_OK, 1, L""},
      {"an unknown name", Of(VT_BSTR, 0, L"Natural"), ModeKind::Sort, E_INVALIDARG, 0,
       std::wstring(L"TypeNames: \"Natural\" is no sort order") + kSorts},
      {"an empty name", Of(VT_BSTR, 0, L""), ModeKind::Filter, E_INVALIDARG, 0,
       std::wstring(L"TypeNames: \"\" is no filter") + kFilters},
      {"two digits as text", Of(VT_BSTR, 0, L"10"), ModeKind::Sort, E_INVALIDARG, 0,
       std::wstring(L"TypeNames: \"10\" is no sort order") + kSorts},
      {"a filter of 4", Of(VT_I4, 4), ModeKind::Filter, E_INVALIDARG, 0,
       std::wstring(L"TypeNames: filter 4 is no filter") + kFilters},
      {"a huge number", Of(VT_R8, 2000000000), ModeKind::Sort, E_INVALIDARG, 0,
       std::wstring(L"TypeNames: sort 2000000000.25 is no sort order") + kSorts},
      {"a whole number past 32 bits", wide, ModeKind::Sort, E_INVALIDARG, 0,
       std::wstring(L"TypeNames: sort 5000000000 is no sort order") + kSorts},
      {"a Boolean", Of(VT_BOOL, 1), ModeKind::Sort, DISP_E_TYPEMISMATCH, 0,
       std::wstring(L"TypeNames: sort, a Boolean, cannot be a sort order") + kSorts},
      {"an Error value", Of(VT_ERROR, E_FAIL), ModeKind::Filter, DISP_E_TYPEMISMATCH, 0,
       std::wstring(L"TypeNames: filter, an Error value, cannot be a filter") + kFilters},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetErrorInfo(0, nullptr);
    int mode = -1;
    EXPECT_EQ(c.hr, ModeFrom(c.value, c.kind, IID_IKelvaneDomain, L"TypeNames", &mode));
    EXPECT_EQ(c.mode, mode);
    EXPECT_EQ(c.description.empty() ? L"(none)" : c.description, RaisedDescription());
    if (c.value.vt != (VT_BYREF | VT_VARIANT)) VariantClear(&c.value);
  }
  VariantClear(&inner);
}

}  // namespace
