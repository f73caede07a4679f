// kelvaneps.dll's module record. The enumerators that the wire code makes
// count themselves in it, as every object of the COM layer does; what keeps
// the DLL loaded meanwhile is the proxy factory that each one holds
// (DllData.c), which the proxy DLL's DllCanUnloadNow reads.
#include "com/ComModule.h"

CComModule g_module;
