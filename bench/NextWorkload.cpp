// Draining the enumerator with Next in batches of 256, against n
// SysAllocString copies of the same names in batches of the same size; and
// the same drain with a filter on, which must stay linear.
#include "bench/Workloads.h"
#include "bench/common/Component.h"

namespace bench {
namespace {

constexpr ULONG kBatch = 256;

// Every name Next hands out, freed batch by batch as a client would.
size_t Drain(IEnumTypeNames* enumerator) {
  BSTR batch[kBatch];
  size_t total = 0;
  HRESULT hr;
  do {
    ULONG fetched = 0;
    hr = enumerator->RemNext(kBatch, batch, &fetched);
    if (FAILED(hr)) return total;
    for (ULONG i = 0; i < fetched; ++i) SysFreeString(batch[i]);
    total += fetched;
  } while (hr == S_OK);
  return total;
}

void CopyInBatches(BSTR const* names, size_t n) {
  BSTR batch[kBatch];
  for (size_t start = 0; start < n; start += kBatch) {
    const size_t count = n - start < kBatch ? n - start : kBatch;
    for (size_t i = 0; i < count; ++i) batch[i] = SysAllocString(names[start + i]);
    for (size_t i = 0; i < count; ++i) SysFreeString(batch[i]);
  }
}

}  // namespace

void MeasureNext(Context& context, const NameSet& names) {
  const size_t n = names.Size();
  ComPtr<IEnumTypeNames> enumerator;
  if (FAILED(Unpack(context.component, names, &enumerator))) {
    context.report->AddFault("Next: UnpackTypeNames failed");
    return;
  }
  size_t drained = 0;
  const Side kelvane{[&] { enumerator->Reset(); }, [&] { drained = Drain(enumerator.Get()); },
                     [&] {
                       if (drained != n) context.report->AddFault("Next did not hand out every name");
                     }};
  const Side copies{nullptr, [&] { CopyInBatches(names.Names(), n); }, nullptr};
  std::vector<Stats> stats = MeasureSideBySide({kelvane, copies}, PlanFor(context, n));
  context.report->Add({"Next", n, n, "name",
                       {{"Kelvane", stats[0], -1, 0}, {"SysAllocString copies", stats[1], -1, 1.3}}});

  // Letters only: about one name in four passes, every name is examined.
  enumerator->Filter(1);
  const Side filtered{[&] { enumerator->Reset(); }, [&] { drained = Drain(enumerator.Get()); },
                      [&] {
                        if (drained != names.LetterOnlyNames())
                          context.report->AddFault("filtered Next handed out the wrong names");
                      }};
  stats = MeasureSideBySide({filtered}, PlanFor(context, n));
  context.report->Add({"Next filtered", n, n, "name", {{"Kelvane", stats[0], -1, 0}}});
}

}  // namespace bench
