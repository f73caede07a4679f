// kelvane-bench-memory: the memory figures of UnpackTypeNames and the
// allocation counts of each workload, in a fresh process whose counters hold
// nothing else. kelvane-bench starts it; run by hand it takes
//
//   kelvane-bench-memory.exe LIST_BYTES COUNT_NAMES RESULT_FILE
//   kelvane-bench-memory.exe --simulator NAMES RESULT_FILE
//
// and writes one figure a line: what<TAB>bytes<TAB>detail. The second form
// measures a GetAllTypeNames through the simulator (SimulatorProbe.h), in a
// process of its own so that its peaks are its own.
#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/common/AnsweringController.h"
#include "bench/common/Component.h"
#include "bench/common/Names.h"
#include "bench/memory/CountingAllocator.h"
#include "bench/memory/SimulatorProbe.h"

namespace {

// `cb` tells the system how large the structure is and must be set before the call.
PROCESS_MEMORY_COUNTERS OsCounters() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}

class Figures {
 public:
  explicit Figures(FILE* out) : out_(out) {}
  void Add(const char* what, double bytes, const std::string& detail) {
    std::fprintf(out_, "%s\t%.0f\t%s\n", what, bytes, detail.c_str());
  }

 private:
  FILE* out_;
};

// With part 150 and whole 100 the text reads "1.500 of the text plus the names". `whole` is never
// 0 here, since even an empty list has its prefix and terminator.
std::string Ratio(double part, double whole) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f of the text plus the names", part / whole);
  return text;
}

// The peak extra memory of one UnpackTypeNames of a list of about `bytes`.
bool MeasureUnpackMemory(IKelvane* component, size_t bytes, Figures& figures) {
  const bench::NameSet names(bench::NamesForPackedBytes(bytes));
  const double text = sizeof(DWORD) + SysStringByteLen(names.Packed()) + sizeof(OLECHAR);
  const double nameBytes =
      static_cast<double>(names.Size()) * (sizeof(DWORD) + sizeof(OLECHAR)) +
      static_cast<double>(names.TextUnits()) * sizeof(OLECHAR);

  const PROCESS_MEMORY_COUNTERS before = OsCounters();
  const long long live = counting::LiveBytes();
  const long long made = counting::Allocations();
  counting::ResetPeak();
  ComPtr<IEnumTypeNames> enumerator;
  const HRESULT hr = bench::Unpack(component, names, &enumerator);
  const double peak = static_cast<double>(counting::PeakBytes() - live);
  const double kept = static_cast<double>(counting::LiveBytes() - live);
  const double allocations = static_cast<double>(counting::Allocations() - made);
  const PROCESS_MEMORY_COUNTERS after = OsCounters();
  if (FAILED(hr)) return false;

  const std::string of = std::to_string(names.Size()) + " names";
  figures.Add("list text", text, of + " in " + std::to_string(static_cast<long long>(text)) + " bytes");
  figures.Add("names", nameBytes, "length prefix + text + terminator of each");
  figures.Add("peak extra (counted)", peak, Ratio(peak, text + nameBytes));
  figures.Add("kept after Unpack (counted)", kept, "the names + the array + the enumerator");
  figures.Add("allocations of Unpack", allocations, of);
  // PeakPagefileUsage is no peak under Wine (it stays equal to the current
  // value); the peak working set is a true high-water mark.
  const double osPeak = static_cast<double>(after.PeakWorkingSetSize) -
                        static_cast<double>(before.WorkingSetSize);
  figures.Add("peak extra (process working set)", osPeak, Ratio(osPeak, text + nameBytes));
  const double osKept = static_cast<double>(after.PagefileUsage) -
                        static_cast<double>(before.PagefileUsage);
  figures.Add("kept after Unpack (process private bytes)", osKept,
              "what the platform's allocator takes for them");
  return true;
}

// Reports how many allocations `run` makes, including those it frees again. The detail string is
// built by the caller before the first reading, so it does not count.
template <class Run>
void CountAllocations(const char* what, const std::string& detail, Figures& figures, Run run) {
  const long long made = counting::Allocations();
  run();
  figures.Add(what, static_cast<double>(counting::Allocations() - made), detail);
}

// How many allocations each workload makes over `n` names.
bool CountWorkloads(IKelvane* component, bench::AnsweringController& controller, size_t n,
                    Figures& figures) {
  const bench::NameSet names(n);
  ComPtr<IEnumTypeNames> enumerator;
  if (FAILED(bench::Unpack(component, names, &enumerator))) return false;
  const std::string of = std::to_string(n) + " names";
  CountAllocations("allocations of Next (batches of 256)", of, figures, [&] {
    BSTR batch[256];
    ULONG fetched = 0;
    // S_FALSE also counts as success, so the names of a short last batch are still freed, and the
    // loop ends at the call that fetches nothing.
    while (SUCCEEDED(enumerator->RemNext(256, batch, &fetched)) && fetched) {
      for (ULONG i = 0; i < fetched; ++i) SysFreeString(batch[i]);
    }
  });
  CountAllocations("allocations of Clone", of, figures, [&] {
    ComPtr<IEnumTypeNames> clone;
    enumerator->Clone(clone.Receive());
  });
  // One figure for five sorts in a row on the same enumerator.
  CountAllocations("allocations of Sort 1 2 6 7 8", of, figures, [&] {
    for (int mode : {1, 2, 6, 7, 8}) enumerator->Sort(mode);
  });
  // Prepared outside the counted run, so only the copy made for the answer is included, not the
  // controller's own.
  controller.AnswerTypeNames(names.Packed());
  CountAllocations("allocations of a sync GetAllTypeNames", of + " (the answer's copy included)",
                   figures, [&] {
                     TavInParams rip = bench::SyncRequest();
                     TavRetrievalParams params = {};
                     params.noOfElts = -2;
                     ComPtr<IEnumTypeNames> made;
                     component->GetAllTypeNames(&rip, &params, made.Receive());
                   });
  controller.AnswerCount(L"7");
  CountAllocations("allocations of a sync GetNoOfTypes", "one call (the answer's copy included)",
                   figures, [&] {
                     TavInParams rip = bench::SyncRequest();
                     long count = 0;
                     component->GetNoOfTypes(&rip, &count);
                   });
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kelvane-bench-memory LIST_BYTES COUNT_NAMES RESULT_FILE\n"
                         "       kelvane-bench-memory --simulator NAMES RESULT_FILE\n");
    return 2;
  }
  FILE* out = std::fopen(argv[3], "w");
  if (!out || FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  bool ok;
  if (std::strcmp(argv[1], "--simulator") == 0) {
    ok = MeasureSimulatorMemory(std::strtoul(argv[2], nullptr, 10), out);
  } else {
    bench::AnsweringController controller;
    ComPtr<IKelvane> component = bench::MakeComponent();
    Figures figures(out);
    // The memory first, while the process's peak counters hold nothing else.
    ok = controller.Registered() && component &&
         MeasureUnpackMemory(component.Get(), std::strtoul(argv[1], nullptr, 10), figures) &&
         CountWorkloads(component.Get(), controller, std::strtoul(argv[2], nullptr, 10), figures);
  }
  CoUninitialize();
  return std::fclose(out) == 0 && ok ? 0 : 1;
}
