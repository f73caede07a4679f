#pragma once
// The memory of a synchronous GetAllTypeNames through the simulator itself
// (its classes registered for this process, reading a domain file), not
// the bench's answering controller: what a client of the real controller
// pays, the simulator's answer included.
#include <cstddef>
#include <cstdio>

// Writes its figures to `out` as what<TAB>bytes<TAB>detail lines; false
// when a step failed.
bool MeasureSimulatorMemory(size_t names, FILE* out);
