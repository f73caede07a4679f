/*
 * Classifies and words VARIANTs for error texts and argument checks. The functions that take a
 * VARIANT first go through Dereferenced, so a script variable passed by reference is judged by its
 * content. The names returned are string literals, which nobody frees.
 */
#include "automation/VariantKind.h"

#include <cmath>
#include <cwchar>

#include "com/WideText.h"

// The result refers into the caller's VARIANT and is valid only as long as that is. A null inner
// pointer ends the walk at that level.
const VARIANT& Dereferenced(const VARIANT& value) {
  const VARIANT* v = &value;
  while (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
  return *v;
}

const wchar_t* VariantKindName(const VARIANT& value) {
  const VARIANT& v = Dereferenced(value);
  // Tested first because VT_TYPEMASK strips the array bit: an array of strings would otherwise be
  // called a String.
  if (v.vt & VT_ARRAY) return L"an Array";
  switch (v.vt & VT_TYPEMASK) {
    case VT_EMPTY: return L"Empty";
    case VT_NULL: return L"Null";
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      const bool byRef = (v.vt & VT_BYREF) != 0;
      const IUnknown* object = byRef ? (v.ppunkVal ? *v.ppunkVal : nullptr) : v.punkVal;
      return object ? L"an Object" : L"Nothing";
    }
    case VT_BSTR: return L"a String";
    case VT_BOOL: return L"a Boolean";
    case VT_DATE: return L"a Date";
    case VT_ERROR: return L"an Error value";
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
    case VT_R4: case VT_R8: case VT_CY: case VT_DECIMAL:
      return L"a number";
    default: return L"a Variant";
  }
}

const wchar_t* DeclaredTypeName(VARTYPE type) {
  switch (type) {
    case VT_BSTR: return L"a String";
    case VT_I4: return L"a Long";
    case VT_BOOL: return L"a Boolean";
    case VT_DISPATCH: return L"an Object";
    default: return L"a Variant";
  }
}

bool IsLeftOut(const VARIANT& value) {
  const VARIANT& v = Dereferenced(value);
  return v.vt == VT_EMPTY || v.vt == VT_NULL || (v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND);
}

bool IsNumber(const VARIANT& value) {
  const VARIANT& v = Dereferenced(value);
  if (v.vt & VT_ARRAY) return false;
  const VARTYPE type = v.vt & ~VT_BYREF;
  // The ranges rest on the VARTYPE numbering: 2 to 5 are I2, I4, R4 and R8, and 16 to 23 the
  // remaining integers. Date (7) and Boolean (11) fall outside.
  return (type >= VT_I2 && type <= VT_R8) || type == VT_CY || type == VT_DECIMAL ||
         (type >= VT_I1 && type <= VT_UINT);
}

void AppendNumber(WideText* text, const VARIANT& number) {
  VARIANT real;
  VariantInit(&real);
  if (FAILED(VariantChangeType(&real, const_cast<VARIANT*>(&Dereferenced(number)), 0, VT_R8))) {
    text->Append(L"?");
    return;
  }
  const double value = real.dblVal;
  // Whole numbers that an unsigned long holds as digits; larger ones, whole
  // or not, as %.15G writes them (whole ones below 1e15 exactly).
  if (value == std::floor(value) && std::fabs(value) <= 4294967295.0) {
    // The sign is written apart because the digits come from an unsigned value: -3 gives "-" and
    // then "3".
    if (value < 0) text->Append(L'-');
    text->AppendDecimal(static_cast<unsigned long>(std::fabs(value)));
    return;
  }
  // The longest result, such as -1.23456789012345E+308, has 22 characters, so 32 leave room for
  // the terminator.
  wchar_t digits[32];
  std::swprintf(digits, 32, L"%.15G", value);
  text->Append(digits);
}
