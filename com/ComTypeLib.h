#pragma once
// The module's own type library: loaded from its TYPELIB 1 resource,
// registered for the current user in per-user mode (when the system offers
// that), otherwise for the machine, and unregistered from its own attributes.
#include <windows.h>
#include <oleauto.h>

#include <cstddef>

HRESULT LoadModuleTypeLib(HMODULE module, ITypeLib** typeLib);
HRESULT RegisterModuleTypeLib(HMODULE module, bool perUser);
HRESULT UnregisterModuleTypeLib(HMODULE module, bool perUser);

// How much of a help file's path is its directory: everything up to and
// including the last slash, colon or backslash; 0 when it has none.
size_t HelpDirectoryLength(const wchar_t* helpFile);

// The per-user registration function `name` of OLEAUT32.DLL, when per-user
// mode is on and the module exports it; null otherwise.
FARPROC FindPerUserTypeLibFunction(bool perUser, const char* name);
