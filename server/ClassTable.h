#pragma once
// The module's class table: its one creatable class, Kelvane.
// KelvaneModule() is that table with the type library, as the module's
// DllMain hands it to the shared entry points (com/ModuleEntryPoints.h).
#include "com/ComClassTable.h"
#include "com/ModuleEntryPoints.h"

constexpr size_t kClassCount = 1;
extern ComClassEntry g_classTable[kClassCount];
const ModuleDefinition& KelvaneModule();
