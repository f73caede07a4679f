// Sort in modes 1, 2, 6, 7 and 8, against a bare transcription of the same
// merge-exchange network over a plain array with the same comparison, and
// against std::sort with that comparison. All three start from the same
// pointers to the same strings, so only the code that orders them differs.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench/Baselines.h"
#include "bench/Workloads.h"
#include "bench/common/Component.h"
#include "enumerator/MergeExchangeSort.h"
#include "enumerator/NaturalCompare.h"
#include "enumerator/SortPolicy.h"

namespace bench {
namespace {

typedef int (*Comparison3)(const wchar_t*, const wchar_t*);

// The steps of a merge-exchange network depend only on the number of
// elements, so a comparison that never exchanges counts them cheaply: once
// through the enumerator's own network, once through the bare one.
long long ProductSteps(size_t n) {
  std::vector<BSTR> a(n);
  long long steps = 0;
  MergeExchangeSort(a.data(), n, [&](BSTR, BSTR) {
    ++steps;
    return false;
  });
  return steps;
}
long long BareSteps(size_t n) {
  std::vector<BSTR> a(n);
  return BareMergeExchange<true>(a.data(), n, [](BSTR, BSTR) { return false; });
}

// One mode: the enumerator exchanges x and y when Compare(x, y) > 0. The
// bare network and std::sort call Compare directly. Where the comparison is
// cheap, a fourth series shows what the enumerator's per-step call of its
// exchange test (with the mode as an argument) costs on the bare network.
template <Comparison3 Compare>
void MeasureMode(Context& context, IEnumTypeNames* enumerator, BSTR* storage,
                 const std::vector<BSTR>& original, int mode, bool withPolicySeries) {
  const size_t n = original.size();
  auto mustExchange = [](BSTR x, BSTR y) { return Compare(x, y) > 0; };
  // y comes before x exactly when the network would exchange x and y.
  auto less = [](BSTR a, BSTR b) { return Compare(b, a) > 0; };
  auto restore = [&](BSTR* to) { std::memcpy(to, original.data(), n * sizeof(BSTR)); };

  std::vector<BSTR> bare(n), standard(n), policy(withPolicySeries ? n : 0);
  std::vector<Side> sides = {
      {[&] { restore(storage); }, [&] { enumerator->Sort(mode); }, nullptr},
      {[&] { restore(bare.data()); },
       [&] { BareMergeExchange<false>(bare.data(), n, mustExchange); }, nullptr},
      {[&] { restore(standard.data()); },
       [&] { std::sort(standard.begin(), standard.end(), less); }, nullptr},
  };
  if (withPolicySeries) {
    sides.push_back({[&] { restore(policy.data()); },
                     [&] {
                       BareMergeExchange<false>(policy.data(), n, [mode](BSTR x, BSTR y) {
                         return _TavSortBSTR::MustExchange(x, y, mode);
                       });
                     },
                     nullptr});
  }
  const std::vector<Stats> stats = MeasureSideBySide(sides, PlanForSort(context, n));

  // The same network: the same steps, and the same order to the pointer
  // (the storage and the bare array still hold the last timed run's result).
  const std::string name = "Sort " + std::to_string(mode);
  if (!std::equal(bare.begin(), bare.end(), storage))
    context.report->AddFault(name + ": the enumerator's order differs from the bare network's");
  if (withPolicySeries && policy != bare)
    context.report->AddFault(name + ": the exchange test orders otherwise than the comparison");
  const long long bareSteps = BareSteps(n);
  const long long productSteps = ProductSteps(n);
  if (productSteps != bareSteps)
    context.report->AddFault(name + ": the enumerator's network takes " +
                             std::to_string(productSteps) + " steps, the bare one " +
                             std::to_string(bareSteps));
  long long comparisons = 0;
  restore(standard.data());
  std::sort(standard.begin(), standard.end(), [&](BSTR a, BSTR b) {
    ++comparisons;
    return less(a, b);
  });

  Comparison comparison{name, n, n, "name",
                        {{"Kelvane", stats[0], productSteps, 0},
                         {"bare network", stats[1], bareSteps, 1.2},
                         {"std::sort", stats[2], comparisons, 0}}};
  if (withPolicySeries) comparison.series.push_back({"bare + exchange test", stats[3], bareSteps, 0});
  context.report->Add(comparison);
}

// The network's own work per step, with no string to read: the same network
// over n random 32-bit keys. Its time per step shows what the steps cost
// when the data stays in the caches.
void MeasureNetworkAlone(Context& context, size_t n) {
  std::vector<unsigned> original(n), keys(n);
  unsigned state = 2463534242u;
  for (unsigned& key : original) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    key = state;
  }
  const Side network{[&] { keys = original; },
                     [&] {
                       BareMergeExchange<false>(keys.data(), n,
                                                [](unsigned x, unsigned y) { return x > y; });
                     },
                     nullptr};
  const std::vector<Stats> stats = MeasureSideBySide({network}, PlanForSort(context, n));
  if (!std::is_sorted(keys.begin(), keys.end()))
    context.report->AddFault("the bare network left random keys unsorted");
  context.report->Add({"Network alone", n, n, "name", {{"random keys", stats[0], BareSteps(n), 0}}});
}

}  // namespace

void MeasureSort(Context& context, const NameSet& names) {
  MeasureNetworkAlone(context, names.Size());
  ComPtr<IEnumTypeNames> enumerator;
  ULONG count = 0;
  BSTR* storage = nullptr;
  if (SUCCEEDED(Unpack(context.component, names, &enumerator)))
    storage = Storage(enumerator.Get(), &count);
  if (!storage || count != names.Size()) {
    context.report->AddFault("Sort: no enumerator storage to sort");
    return;
  }
  const std::vector<BSTR> original(storage, storage + count);
  IEnumTypeNames* e = enumerator.Get();
  MeasureMode<OrdinalCompare>(context, e, storage, original, 1, true);
  MeasureMode<CaseBlindCompare>(context, e, storage, original, 2, true);
  MeasureMode<NaturalCompare>(context, e, storage, original, 6, false);
  MeasureMode<NaturalCaseBlindCompare>(context, e, storage, original, 7, false);
  MeasureMode<NaturalMixedCompare>(context, e, storage, original, 8, false);
  std::memcpy(storage, original.data(), count * sizeof(BSTR));
}

}  // namespace bench
