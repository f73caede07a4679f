#include "automation/Modes.h"

#include <cwchar>

#include "automation/Raise.h"
#include "automation/VariantKind.h"
#include "com/ScopedVariant.h"
#include "com/WideText.h"

namespace {

struct ModeName {
  const wchar_t* name;
  int mode;
};

// Mode 3 sorts as 2 does and has no name of its own.
const ModeName kSortNames[] = {
    {L"ascending", 1}, {L"ascending-nocase", 2}, {L"descending", 4}, {L"descending-nocase", 5},
    {L"natural", 6},   {L"natural-nocase", 7},   {L"natural-mixed", 8}, {nullptr, 0}};
const ModeName kFilterNames[] = {{L"letters", 1}, {L"digits", 2}, {L"alnum", 3}, {nullptr, 0}};

struct ModeTable {
  const wchar_t* argument;  // the parameter's name
  const wchar_t* what;      // what a mode is called
  const ModeName* names;
  int highest;
};

const ModeTable kSort = {L"sort", L"sort order", kSortNames, 8};
const ModeTable kFilter = {L"filter", L"filter", kFilterNames, 3};

// "; allowed are 1 to 8, or ascending, ..., natural-mixed."
void AppendAllowed(WideText* text, const ModeTable& table) {
  text->Append(L"; allowed are the numbers 1 to ").AppendDecimal(table.highest)
      .Append(L", or the names ");
  for (const ModeName* m = table.names; m->name; ++m) {
    if (m != table.names) text->Append(m[1].name ? L", " : L" and ");
    text->Append(m->name);
  }
  text->Append(L".");
}

HRESULT Refuse(const ModeTable& table, REFIID iid, const wchar_t* member, HRESULT hr,
               const wchar_t* given, const wchar_t* quote) {
  WideText text;
  text.Append(member).Append(L": ").Append(quote).Append(given).Append(quote)
      .Append(hr == DISP_E_TYPEMISMATCH ? L" cannot be a " : L" is no ").Append(table.what);
  AppendAllowed(&text, table);
  return Raise(iid, hr, text.Get());
}

}  // namespace

HRESULT ModeFrom(const VARIANT& given, ModeKind kind, REFIID iid, const wchar_t* member,
                 int* mode) {
  const ModeTable& table = kind == ModeKind::Sort ? kSort : kFilter;
  *mode = 0;
  const VARIANT& value = Dereferenced(given);
  if (IsLeftOut(value)) return S_OK;
  if ((value.vt & ~VT_BYREF) == VT_BSTR) {
    const wchar_t* text = (value.vt & VT_BYREF) ? (value.pbstrVal ? *value.pbstrVal : nullptr)
                                                 : value.bstrVal;
    if (!text) text = L"";
    for (const ModeName* m = table.names; m->name; ++m) {
      if (std::wcscmp(text, m->name) == 0) {
        *mode = m->mode;
        return S_OK;
      }
    }
    if (text[0] >= L'1' && text[0] <= L'0' + table.highest && text[1] == L'\0') {
      *mode = text[0] - L'0';
      return S_OK;
    }
    return Refuse(table, iid, member, E_INVALIDARG, text, L"\"");
  }
  if (!IsNumber(value)) {
    WideText what;
    what.Append(table.argument).Append(L", ").Append(VariantKindName(value)).Append(L",");
    return Refuse(table, iid, member, DISP_E_TYPEMISMATCH, what.Get(), L"");
  }
  ScopedVariant number;
  HRESULT hr = VariantChangeType(number.Receive(), const_cast<VARIANT*>(&value), 0, VT_I4);
  if (FAILED(hr) || number.Get().lVal < 1 || number.Get().lVal > table.highest) {
    WideText what;
    what.Append(table.argument).Append(L" ");
    AppendNumber(&what, value);
    return Refuse(table, iid, member, E_INVALIDARG, what.Get(), L"");
  }
  *mode = number.Get().lVal;
  return S_OK;
}
