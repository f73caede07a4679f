#pragma once
// The registration of KelvaneDomain, both bitnesses in mind. On 64-bit
// Windows the 32-bit and the 64-bit DLL each register their class in their
// own view of the registry, but the ProgIDs, the type library and its
// interfaces' keys are one for both. Unregistering one DLL therefore keeps
// those while the other one's class is still registered, and takes away
// only its own part: its class key and its platform's entry of the type
// library.
#include <windows.h>

HRESULT UpdateDomainRegistration(bool doRegister);
