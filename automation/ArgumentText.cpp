#include "automation/ArgumentText.h"

#include <iterator>

#include "automation/VariantKind.h"
#include "com/ComPtr.h"

namespace {

// The member's function description whose kind of call `flags` allows.
FUNCDESC* FindFunction(ITypeInfo* info, DISPID member, WORD flags, bool* memberExists) {
  *memberExists = false;
  TYPEATTR* attributes = nullptr;
  if (FAILED(info->GetTypeAttr(&attributes))) return nullptr;
  const UINT count = attributes->cFuncs;
  info->ReleaseTypeAttr(attributes);
  for (UINT i = 0; i < count; ++i) {
    FUNCDESC* function = nullptr;
    if (FAILED(info->GetFuncDesc(i, &function))) continue;
    if (function->memid == member) {
      *memberExists = true;
      if (function->invkind & flags) return function;
    }
    info->ReleaseFuncDesc(function);
  }
  return nullptr;
}

bool IsRetval(const ELEMDESC& parameter) {
  return (parameter.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) != 0;
}

}  // namespace

bool IsArgumentRefusal(HRESULT hr) {
  return hr == DISP_E_BADPARAMCOUNT || hr == DISP_E_PARAMNOTOPTIONAL || hr == DISP_E_TYPEMISMATCH ||
         hr == DISP_E_OVERFLOW || hr == DISP_E_NONAMEDARGS || hr == DISP_E_MEMBERNOTFOUND ||
         hr == DISP_E_BADVARTYPE;
}

ArgumentText::ArgumentText(ITypeInfo* info, DISPID member, WORD flags, const DISPPARAMS* params,
                           UINT badArgument)
    : m_info(info), m_member(member), m_flags(flags), m_params(params), m_badArgument(badArgument) {
  bool exists = false;
  m_function = FindFunction(info, member, flags, &exists);
  if (exists) info->GetNames(member, m_names, std::size(m_names), &m_nameCount);
}

ArgumentText::~ArgumentText() {
  if (m_function) m_info->ReleaseFuncDesc(m_function);
  for (UINT i = 0; i < m_nameCount; ++i) SysFreeString(m_names[i]);
}

const wchar_t* ArgumentText::Name() const { return m_nameCount ? m_names[0] : L"the member"; }

const wchar_t* ArgumentText::Describe(HRESULT refusal) {
  m_text.Restart();
  if (!m_nameCount) {
    m_text.Append(L"There is no member numbered ").Append(m_member < 0 ? L"-" : L"")
        .AppendDecimal(static_cast<unsigned long>(m_member < 0 ? -m_member : m_member))
        .Append(L".");
  } else if (!m_function || refusal == DISP_E_MEMBERNOTFOUND) {
    DescribeMissingMember();
  } else if (refusal == DISP_E_NONAMEDARGS) {
    m_text.Append(Name()).Append(L" takes no named arguments.");
  } else if (refusal == DISP_E_TYPEMISMATCH || refusal == DISP_E_OVERFLOW ||
             refusal == DISP_E_BADVARTYPE) {
    DescribeType(refusal == DISP_E_OVERFLOW);
  } else {
    DescribeCount();
  }
  return m_text.Get();
}

void ArgumentText::DescribeMissingMember() {
  m_text.Append(Name());
  if (m_flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
    m_text.Append(L" cannot be set: it is read-only.");
  else
    m_text.Append(L" cannot be called or read: it can only be set.");
}

// "(url)", "(sort, filter)": the parameters' names, without the return value.
void ArgumentText::AppendArgumentList() {
  m_text.Append(L" (");
  bool first = true;
  for (SHORT i = 0; i < m_function->cParams; ++i) {
    if (IsRetval(m_function->lprgelemdescParam[i])) continue;
    if (!first) m_text.Append(L", ");
    first = false;
    const UINT nameIndex = static_cast<UINT>(i) + 1;
    m_text.Append(nameIndex < m_nameCount ? m_names[nameIndex] : L"value");
  }
  m_text.Append(L")");
}

void ArgumentText::DescribeCount() {
  unsigned long taken = 0, required = 0;
  for (SHORT i = 0; i < m_function->cParams; ++i) {
    const ELEMDESC& parameter = m_function->lprgelemdescParam[i];
    if (IsRetval(parameter)) continue;
    ++taken;
    if (!(parameter.paramdesc.wParamFlags & PARAMFLAG_FOPT)) ++required;
  }
  const unsigned long given = m_params ? m_params->cArgs : 0;
  m_text.Append(Name());
  if (taken == 0) {
    m_text.Append(L" takes no arguments");
  } else {
    m_text.Append(L" takes ");
    if (required != taken) m_text.AppendDecimal(required).Append(L" to ");
    m_text.AppendDecimal(taken).Append(taken == 1 ? L" argument" : L" arguments");
    AppendArgumentList();
  }
  m_text.Append(L"; ").AppendDecimal(given).Append(given == 1 ? L" was given." : L" were given.");
}

// The argument that cannot be converted to its parameter's type, for when
// the system did not say which; past the arguments when none is found.
UINT ArgumentText::FirstUnconvertible() const {
  const UINT count = m_params ? m_params->cArgs : 0;
  for (UINT position = 0; position < count; ++position) {
    const UINT index = count - 1 - position;
    if (position >= static_cast<UINT>(m_function->cParams)) break;
    const VARTYPE wanted = m_function->lprgelemdescParam[position].tdesc.vt;
    if (wanted == VT_VARIANT) continue;
    VARIANT converted;
    VariantInit(&converted);
    const HRESULT hr = VariantChangeType(&converted, &m_params->rgvarg[index], 0, wanted);
    VariantClear(&converted);
    if (FAILED(hr)) return index;
  }
  return count;
}

void ArgumentText::DescribeType(bool overflow) {
  m_text.Append(Name()).Append(L": ");
  const UINT count = m_params ? m_params->cArgs : 0;
  if (m_badArgument >= count) m_badArgument = FirstUnconvertible();
  if (m_badArgument >= count) {
    m_text.Append(overflow ? L"a number is out of range." : L"an argument has the wrong type.");
    return;
  }
  // Arguments come last first; the position counts from the first.
  const UINT position = count - m_badArgument;
  const VARIANT& given = m_params->rgvarg[m_badArgument];
  VARTYPE wanted = VT_VARIANT;
  const bool isValue = (m_flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) &&
                       m_badArgument == 0;
  UINT parameter = position - 1;
  if (!isValue && parameter < static_cast<UINT>(m_function->cParams))
    wanted = m_function->lprgelemdescParam[parameter].tdesc.vt;
  if (isValue) {
    m_text.Append(L"the value");
  } else {
    m_text.Append(L"argument ").AppendDecimal(position);
    if (position < m_nameCount) m_text.Append(L" (").Append(m_names[position]).Append(L")");
  }
  if (overflow) {
    m_text.Append(L" is out of the range of ").Append(DeclaredTypeName(wanted)).Append(L".");
    return;
  }
  m_text.Append(L" must be ").Append(DeclaredTypeName(wanted)).Append(L"; ")
      .Append(VariantKindName(given)).Append(L" cannot be converted to one.");
}
