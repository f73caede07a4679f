#pragma once
// The memory figures come from a program of their own,
// kelvane-bench-memory.exe beside this one: it counts every allocation
// through its own allocator, which must not sit in the way of the timings,
// and it starts with clean peak counters.
#include <cstddef>
#include <string>

#include "bench/Report.h"

namespace bench {

// Runs the probe over a list of about `listBytes` bytes and `countNames`
// names for the allocation counts; adds its figures to the report.
bool RunMemoryProbe(size_t listBytes, size_t countNames, Report& report);

}  // namespace bench
