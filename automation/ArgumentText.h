#pragma once
// The description of a call that ITypeInfo::Invoke refused before the
// member ran: which member, what it takes, what was given.
#include <windows.h>
#include <oaidl.h>

#include "com/WideText.h"

// The refusals that get a description: a wrong number of arguments, named
// arguments, a value of a type that cannot be converted or out of range, a
// member that cannot be called that way.
bool IsArgumentRefusal(HRESULT hr);

class ArgumentText {
 public:
  ArgumentText(ITypeInfo* info, DISPID member, WORD flags, const DISPPARAMS* params,
               UINT badArgument);
  ~ArgumentText();
  ArgumentText(const ArgumentText&) = delete;
  ArgumentText& operator=(const ArgumentText&) = delete;

  // The text for `refusal`; valid while this object lives.
  const wchar_t* Describe(HRESULT refusal);

 private:
  void AppendArgumentList();
  void DescribeCount();
  void DescribeType(bool overflow);
  UINT FirstUnconvertible() const;
  void DescribeMissingMember();
  const wchar_t* Name() const;

  ITypeInfo* m_info;
  DISPID m_member;
  WORD m_flags;
  const DISPPARAMS* m_params;
  UINT m_badArgument;
  FUNCDESC* m_function = nullptr;  // the member as called, if it has that form
  BSTR m_names[8] = {};            // the member's name, then its parameters'
  UINT m_nameCount = 0;
  WideText m_text;
};
