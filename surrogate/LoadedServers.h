#pragma once
// The in-process servers loaded in this process: the hosted DLL and every
// DLL that COM loaded for it (the simulator that Kelvane creates, say). The
// surrogate may end only when each of them says it can be unloaded: any one
// may still be carrying out work that a client was promised.
#include <windows.h>

// True when every loaded module that exports DllCanUnloadNow, other than
// the system's own, answers S_OK. `hosted` is asked wherever it lies.
bool EveryLoadedServerIdle(HMODULE hosted);
