// kelvane-bench: Kelvane's costs against the least its contract allows, on
// the same machine in one run, and how they grow with the number of names.
//
//   kelvane-bench.exe [--quick] [--csv FILE] [--sizes N,N,...]
//
// Prints the tables and writes FILE (default bench.csv). --quick runs small
// sizes a few times, to prove that everything works; --sizes replaces the
// numbers of names (1,000 to 1,000,000 by default). The exit code is 0
// when every workload did its work correctly; the times never fail a run.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/MemoryProbe.h"
#include "bench/Report.h"
#include "bench/Workloads.h"
#include "bench/common/AnsweringController.h"
#include "bench/common/Component.h"
#include "bench/common/Names.h"

namespace {

struct Options {
  bool quick = false;
  std::string csv = "bench.csv";
  std::vector<size_t> sizes;  // empty: the mode's own
};

// "1000,1000000" -> {1000, 1000000}
bool ParseSizes(const char* text, std::vector<size_t>* sizes) {
  char* end = nullptr;
  do {
    const unsigned long n = std::strtoul(text, &end, 10);
    if (end == text || n == 0) return false;
    sizes->push_back(n);
    text = end + 1;
  } while (*end == ',');
  return *end == '\0';
}

bool Usage() {
  std::fprintf(stderr, "usage: kelvane-bench [--quick] [--csv FILE] [--sizes N,N,...]\n");
  return false;
}

bool Parse(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      options->quick = true;
    } else if (std::strcmp(argv[i], "--csv") == 0 && i + 1 < argc) {
      options->csv = argv[++i];
    } else if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
      if (!ParseSizes(argv[++i], &options->sizes)) return Usage();
    } else {
      return Usage();
    }
  }
  return true;
}

int Run(const Options& options) {
  bench::AnsweringController controller;
  if (!controller.Registered()) {
    std::fprintf(stderr, "kelvane-bench: cannot register the answering controller\n");
    return 2;
  }
  ComPtr<IKelvane> component = bench::MakeComponent();
  if (!component) return 2;

  bench::Report report;
  bench::Context context{component.Get(), &controller, &report, options.quick};
  std::vector<size_t> sizes = options.sizes;
  if (sizes.empty())
    sizes = options.quick ? std::vector<size_t>{200, 2000}
                          : std::vector<size_t>{1000, 10000, 100000, 1000000};
  for (size_t n : sizes) {
    std::fprintf(stderr, "kelvane-bench: %zu names\n", n);
    const bench::NameSet names(n);
    bench::MeasureUnpack(context, names);
    bench::MeasureNext(context, names);
    bench::MeasureClone(context, names);
    bench::MeasureSort(context, names);
  }
  const size_t syncNames = options.quick ? 1000 : 10000;
  {
    const bench::NameSet names(syncNames);
    bench::MeasureSyncTypeNames(context, names);
  }
  bench::MeasureSyncCount(context, options.quick ? 500 : 10000);

  const size_t listBytes = options.quick ? 256 * 1024 : 16 * 1024 * 1024;
  if (!bench::RunMemoryProbe(listBytes, syncNames, report))
    report.AddFault("the memory probe did not run");

  report.Print(stdout);
  if (!report.WriteCsv(options.csv)) {
    std::fprintf(stderr, "kelvane-bench: cannot write %s\n", options.csv.c_str());
    return 2;
  }
  std::printf("\nwrote %s\n", options.csv.c_str());
  return report.Faulty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, &options)) return 2;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  const int code = Run(options);
  CoUninitialize();
  return code;
}
