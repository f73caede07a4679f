// The DLL entry point, reached through the run time's start-up code once the
// module's static records are built.
#include <windows.h>

#include "com/ComModule.h"
#include "kelvane.h"
#include "server/ClassTable.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    // A class-table lock that cannot be made leaves the module loaded but
    // unable to make its class object, which then reports E_OUTOFMEMORY.
    _Module.Init(g_classTable, instance, &LIBID_KELVANELib);
    // The loader refuses this for a module with static thread-local storage,
    // which the MinGW run time gives every image; thread notifications then
    // still arrive, and this function ignores them.
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    _Module.Term();
  }
  return TRUE;
}
