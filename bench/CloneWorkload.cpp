// Clone against n SysAllocString copies into an array of n slots: the least
// a copy of the storage takes.
#include "bench/Baselines.h"
#include "bench/Workloads.h"
#include "bench/common/Component.h"

namespace bench {

// Times Clone of an unpacked enumerator against CopyNames over the same names; a failed Unpack
// records a fault and adds no row.
void MeasureClone(Context& context, const NameSet& names) {
  const size_t n = names.Size();
  ComPtr<IEnumTypeNames> source;
  if (FAILED(Unpack(context.component, names, &source))) {
    context.report->AddFault("Clone: UnpackTypeNames failed");
    return;
  }
  ComPtr<IEnumTypeNames> clone;
  BSTR* copies = nullptr;
  const Side kelvane{nullptr, [&] { source->Clone(clone.Receive()); }, [&] {
                       // The check and the release run after the clock stops, and the reset leaves
                       // clone empty for the next run.
                       ULONG count = 0;
                       if (!clone || !Storage(clone.Get(), &count) || count != n)
                         context.report->AddFault("Clone did not copy every name");
                       clone.Reset();
                     }};
  const Side baseline{nullptr, [&] { copies = CopyNames(names.Names(), n); }, [&] {
                        FreeNames(copies, n);
                        copies = nullptr;
                      }};
  const std::vector<Stats> stats = MeasureSideBySide({kelvane, baseline}, PlanFor(context, n));
  // The goal of 1.3 caps Clone's median at 1.3 times that of the copies: 12 ms against 10 ms is
  // 1.2 and meets it.
  context.report->Add({"Clone", n, n, "name",
                       {{"Kelvane", stats[0], -1, 0}, {"SysAllocString copies", stats[1], -1, 1.3}}});
}

}  // namespace bench
