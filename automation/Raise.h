#pragma once
// Errors the automation way: the failure's number, a description and the
// source "Kelvane.Automation" as the thread's error object, which
// ITypeInfo::Invoke turns into the caller's EXCEPINFO, and which vtable
// clients read with GetErrorInfo once ISupportErrorInfo said yes.
#include <windows.h>
#include <oleauto.h>

class WideText;

extern const wchar_t kAutomationSource[];

// "0x8007007B", and the system's text for it when it has one:
// "0x8007007B (Invalid name.)".
void AppendResult(WideText* text, HRESULT hr);

// Sets the error object for `hr` raised through `iid` and returns `hr`, so
// that a method ends with `return Raise(...)`. When the object cannot be made
// (no memory) the number still goes back, without a description.
HRESULT Raise(REFIID iid, HRESULT hr, const wchar_t* description);

// Fills an EXCEPINFO directly, for refusals found before a method runs
// (ITypeInfo::Invoke's own argument checks); DISP_E_EXCEPTION, or `hr` itself
// when there is no EXCEPINFO to fill or no memory for its texts.
HRESULT RaiseInto(EXCEPINFO* info, HRESULT hr, const wchar_t* description);
