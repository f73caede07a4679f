#pragma once
// What a script passed, in the words its writer uses: for descriptions
// that say what was given and what is allowed.
#include <windows.h>
#include <oleauto.h>

// The value behind any number of VT_BYREF|VT_VARIANT levels, as script
// engines pass their variables.
const VARIANT& Dereferenced(const VARIANT& value);

// "Empty", "Null", "Nothing", "an Object", "a String", "a number",
// "a Boolean", "a Date", "an Array", "an Error value", "a Variant".
const wchar_t* VariantKindName(const VARIANT& value);
// The same for a declared type: "a String", "a Long", "a Boolean", ...
const wchar_t* DeclaredTypeName(VARTYPE type);

class WideText;

// Whether a value is a number (of any automation numeric type, not an array).
bool IsNumber(const VARIANT& value);
// A number as a script writer reads it: "5", "-1", "0.5", "1E+20".
void AppendNumber(WideText* text, const VARIANT& number);

// Whether a value stands for a left-out optional argument: missing
// (VT_ERROR DISP_E_PARAMNOTFOUND, as VBScript and early binding pass it),
// Empty (JScript's undefined) or Null.
bool IsLeftOut(const VARIANT& value);
