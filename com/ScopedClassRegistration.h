#pragma once
// ScopedClassRegistration owns one class object registration (the cookie
// of CoRegisterClassObject) and revokes it when it goes. It must go before
// the apartment that registered it ends.
#include <windows.h>
#include <objbase.h>

#include "com/UniqueAny.h"

struct ClassRegistrationTraits {
  using Value = DWORD;
  static Value Empty() { return 0; }
  static bool IsEmpty(Value cookie) { return cookie == 0; }
  static bool Close(Value cookie) { return SUCCEEDED(CoRevokeClassObject(cookie)); }
};
using ScopedClassRegistration = UniqueAny<ClassRegistrationTraits>;
