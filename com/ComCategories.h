#pragma once
// A class's implemented component categories, written and removed through
// the system's component-categories manager.
#include <windows.h>

HRESULT RegisterImplementedCategories(REFCLSID clsid, const GUID* categories, ULONG count,
                                      bool doRegister);
