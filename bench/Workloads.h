#pragma once
// The workloads: each measures one operation of Kelvane side by side with
// its baselines at one size, checks that both did the same work, and adds
// what it found to the report.
#include <cstddef>

#include "bench/Harness.h"
#include "bench/Report.h"
#include "bench/common/AnsweringController.h"
#include "bench/common/Names.h"
#include "kelvane.h"

namespace bench {

struct Context {
  IKelvane* component;  // initialised over `controller`
  AnsweringController* controller;
  Report* report;
  bool quick;
};

// How often to run at n names: fewer repetitions as each run grows.
Plan PlanFor(const Context& context, size_t n);
// The same for the sorts, whose runs grow faster than linearly.
Plan PlanForSort(const Context& context, size_t n);

void MeasureUnpack(Context& context, const NameSet& names);
void MeasureNext(Context& context, const NameSet& names);
void MeasureSort(Context& context, const NameSet& names);
void MeasureClone(Context& context, const NameSet& names);
// GetAllTypeNames through the controller, against UnpackTypeNames alone.
void MeasureSyncTypeNames(Context& context, const NameSet& names);
// `calls` synchronous GetNoOfTypes, against as many direct sends and scans.
void MeasureSyncCount(Context& context, size_t calls);

}  // namespace bench
