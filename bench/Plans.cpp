#include "bench/Workloads.h"

namespace bench {

Plan PlanFor(const Context& context, size_t n) {
  if (context.quick) return {1, 3};
  if (n <= 1000) return {3, 31};
  if (n <= 10000) return {2, 15};
  if (n <= 100000) return {1, 7};
  return {1, 5};
}

Plan PlanForSort(const Context& context, size_t n) {
  // A merge-exchange sort of a million names under a natural order takes
  // half a minute a run on a 2020s server core: one run each, no warm-up,
  // keeps the whole bench within minutes.
  if (!context.quick && n > 100000) return {0, 1};
  if (!context.quick && n > 10000) return {0, 3};
  return PlanFor(context, n);
}

}  // namespace bench
