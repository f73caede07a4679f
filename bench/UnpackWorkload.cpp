// UnpackTypeNames against its floor: one pass over the text and one
// SysAllocStringLen per name.
#include <cwchar>

#include "bench/Baselines.h"
#include "bench/Workloads.h"
#include "bench/common/Component.h"

namespace bench {

// Times Unpack next to UnpackFloor, then unpacks once more outside the measurement to check the
// names one by one against the list.
void MeasureUnpack(Context& context, const NameSet& names) {
  const size_t n = names.Size();
  ComPtr<IEnumTypeNames> made;
  HRESULT unpacked = S_OK;
  BSTR* floor = nullptr;

  // The HRESULT is only stored while unpacking. The last lambda reports a failure and releases the
  // enumerator, so `made` is empty again for the next Receive.
  Side kelvane{nullptr, [&] { unpacked = Unpack(context.component, names, &made); },
               [&] {
                 if (FAILED(unpacked)) context.report->AddFault("UnpackTypeNames failed");
                 made.Reset();
               }};
  Side baseline{nullptr, [&] { floor = UnpackFloor(names.Packed(), n); }, [&] {
                  FreeNames(floor, n);
                  floor = nullptr;
                }};
  const std::vector<Stats> stats = MeasureSideBySide({kelvane, baseline}, PlanFor(context, n));

  // The same names, in the same order.
  unpacked = Unpack(context.component, names, &made);
  // After a failed unpack `stored` stays null, which makes `same` false before an element is read.
  // Comparing the count first keeps the loop inside both arrays.
  ULONG count = 0;
  BSTR* stored = SUCCEEDED(unpacked) ? Storage(made.Get(), &count) : nullptr;
  bool same = stored && count == n;
  for (size_t i = 0; same && i < n; ++i) same = std::wcscmp(stored[i], names.Names()[i]) == 0;
  if (!same) context.report->AddFault("UnpackTypeNames did not give the names of the list");

  context.report->Add({"Unpack", n, n, "name",
                       {{"Kelvane", stats[0], -1, 0}, {"floor", stats[1], -1, 1.5}}});
}

}  // namespace bench
