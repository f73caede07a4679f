#pragma once
// The entry points every module of ours shares: the four exports
// (com/ModuleEntryPoints.cpp) serve any module through g_module, and
// ComModuleMain does the work of DllMain. Each module's own DllMain hands
// ComModuleMain the module's definition, so this layer never names anything
// of the modules above it.
#include <windows.h>

#include <cstddef>

#include "com/ComClassTable.h"

struct ModuleDefinition {
  ComClassEntry* classes;
  size_t classCount;
  // The type library's identifier; null, with hasTypeLib false, for a
  // module that has none (registration then skips that step).
  const GUID* typeLibId;
  bool hasTypeLib;
};

// What DllMain does for `module`: starts g_module with its class table on
// attach and ends it on detach; thread notifications are ignored.
BOOL ComModuleMain(HINSTANCE instance, DWORD reason, const ModuleDefinition& module);
