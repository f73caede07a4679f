#pragma once
// A class's implemented component categories, through the system's
// component-categories manager.
#include <windows.h>

#include "com/ComClassTable.h"

// Registering names each category with its description, then marks the
// class as implementing them all. Unregistering removes the class's marks
// only: other servers may implement the same categories, so their names
// stay. A class whose marks are not there has nothing to remove; any other
// trouble reading the registry leaves the decision to the manager.
HRESULT RegisterImplementedCategories(REFCLSID clsid, const ComCategory* categories, ULONG count,
                                      bool doRegister);
