#pragma once
// Rewrites a loaded module's import address table at run time: the slots
// through which `module` calls `function` of `dll` are pointed at
// `replacement`. A test uses it to give a DLL that it loaded the allocation
// seam of the test program, so that strings that cross between the DLL and
// the component are counted on both sides, and failures reach the DLL.
#include <windows.h>

namespace seam {

// The number of slots changed (0 when the module imports no such function
// by name).
int PatchImport(HMODULE module, const char* dll, const char* function, void* replacement);

}  // namespace seam
