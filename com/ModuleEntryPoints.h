#pragma once
// The entry points every module of ours shares: DllMain and the four
// exports (com/ModuleEntryPoints.cpp) serve any module through g_module. A
// module links them and defines ThisModule() once, beside its class table.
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

// Defined by each module.
const ModuleDefinition& ThisModule();
