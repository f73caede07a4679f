#pragma once
// Owns one reference on a loaded module (LoadLibrary) and frees it once.
#include <windows.h>

#include "com/UniqueAny.h"

struct ModuleTraits {
  using Value = HMODULE;
  static Value Empty() { return nullptr; }
  static bool IsEmpty(Value module) { return module == nullptr; }
  static bool Close(Value module) { return FreeLibrary(module) != FALSE; }
};
using ScopedModule = UniqueAny<ModuleTraits>;
