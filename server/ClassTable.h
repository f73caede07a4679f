#pragma once
// The module's class table: its one creatable class, Kelvane. ThisModule()
// (com/ModuleEntryPoints.h) hands it, with the type library, to the entry
// points.
#include "com/ComClassTable.h"

constexpr size_t kClassCount = 1;
extern ComClassEntry g_classTable[kClassCount];
