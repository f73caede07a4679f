#pragma once
// The hosting of a class by this surrogate, as a server in an EXE registers
// itself (/RegServer, /UnregServer): the class key's value AppID, in the
// 32-bit and the 64-bit registry view, so that clients of either bitness
// find it, and the AppID key, which both views share, with DllSurrogate
// naming this program. The class's own registration (its InprocServer32)
// stays the DLL's.
#include <windows.h>

// Writes the hosting of `clsid` by the program at `surrogatePath`.
HRESULT RegisterHosting(REFCLSID clsid, const wchar_t* surrogatePath);
// Removes it; what is already gone counts as removed. A key left empty goes
// too, as it was made for the hosting.
HRESULT UnregisterHosting(REFCLSID clsid);

// The command line's registration switch: "/RegServer" or "/UnregServer"
// (or with "-", in any case), alone, writes or removes the hosting of
// Kelvane by this program. True if the command line is one of them; then
// `status` is the process's exit code, 0 on success.
bool RunHostingSwitch(int argc, wchar_t** argv, int* status);
