#pragma once
// The sort and filter arguments of TypeNames and BeginTypeNames: left out,
// the number of a mode, or its name as kelvane.exe spells it.
#include <windows.h>
#include <oleauto.h>

enum class ModeKind { Sort, Filter };

// The mode that `given` names into *mode (0: left out, nothing to do).
// Anything else is raised through `iid` as `member`'s refusal:
// E_INVALIDARG for a number or a name that is no mode, DISP_E_TYPEMISMATCH
// for a value that is neither a number nor a text; the description lists
// what is allowed.
HRESULT ModeFrom(const VARIANT& given, ModeKind kind, REFIID iid, const wchar_t* member, int* mode);
