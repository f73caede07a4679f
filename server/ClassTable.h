#pragma once
// The module's class table: its one creatable class, Kelvane.
#include "com/ComClassTable.h"

constexpr size_t kClassCount = 1;
extern ComClassEntry g_classTable[kClassCount];
