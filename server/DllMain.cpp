// kelvane.dll's entry point: the shared module start and stop, with the
// class table and type library of this module.
#include <windows.h>

#include "server/ClassTable.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  return ComModuleMain(instance, reason, KelvaneModule());
}
