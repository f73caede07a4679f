#pragma once
// The type descriptions of the module's own type library (TYPELIB 1 of
// kelvaneauto.dll, loaded from the module, never from the registry), loaded
// once and kept until the module is unloaded.
#include <windows.h>
#include <oaidl.h>

// The description of the interface or class `guid`: a new reference.
HRESULT AutomationTypeInfo(REFGUID guid, ITypeInfo** info);
// The most arguments that `member` of interface `iid` takes when called as
// `flags` allow (a property put's value included); -1 when it has no such form.
int MostArguments(REFGUID iid, DISPID member, WORD flags);
// At the module's shut-down: what was loaded is let go.
void ReleaseAutomationTypeInfo();
