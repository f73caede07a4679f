// kelvane-bench-automation.exe: what Kelvane.Automation costs a C++ client
// beside Kelvane itself, through the registered DLLs and the simulator, in
// one run, on a domain of 10,000 names (run by bench/automation/run.sh):
//   draining a TypeNames collection through the dual vtable (Item by index,
//   and IEnumVARIANT::Next in batches of 256)
//                                <= 1.3 x draining Kelvane's own enumerator;
//   creating the collection      <= 1.3 x GetAllTypeNames plus that drain.
// The ratios are of medians of interleaved runs. Ends with "N passed, M
// failed": the checks that every side saw all the names.
//   kelvane-bench-automation.exe URL [--quick]
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/Harness.h"
#include "com/ComApartment.h"
#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "kelvane.h"
#include "kelvaneauto.h"

namespace {

constexpr ULONG kBatch = 256;
int g_passed = 0, g_failed = 0;

void Check(bool ok, const char* what) {
  if (ok) {
    ++g_passed;
  } else {
    ++g_failed;
    std::printf("FAIL: %s\n", what);
  }
}

VARIANT Missing() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// Kelvane's own enumerator drained with RemNext in batches: the names seen.
ULONG DrainEnumerator(IEnumTypeNames* names) {
  BSTR batch[kBatch];
  ULONG seen = 0, fetched = 0;
  HRESULT hr;
  do {
    hr = names->RemNext(kBatch, batch, &fetched);
    for (ULONG i = 0; i < fetched; ++i) SysFreeString(batch[i]);
    seen += fetched;
  } while (hr == S_OK && fetched);
  return seen;
}

ULONG DrainByItem(ITypeNames* names) {
  long count = 0;
  names->get_Count(&count);
  VARIANT index;
  VariantInit(&index);
  index.vt = VT_I4;
  ULONG seen = 0;
  for (long i = 0; i < count; ++i) {
    index.lVal = i;
    BSTR name = nullptr;
    if (SUCCEEDED(names->get_Item(index, &name))) ++seen;
    SysFreeString(name);
  }
  return seen;
}

ULONG DrainByNext(ITypeNames* names) {
  ComPtr<IUnknown> unknown;
  ComPtr<IEnumVARIANT> items;
  if (FAILED(names->get__NewEnum(unknown.Receive())) ||
      FAILED(QueryInto(unknown.Get(), IID_IEnumVARIANT, &items)))
    return 0;
  VARIANT batch[kBatch];
  ULONG seen = 0, fetched = 0;
  HRESULT hr;
  do {
    hr = items->Next(kBatch, batch, &fetched);
    for (ULONG i = 0; i < fetched; ++i) VariantClear(&batch[i]);
    seen += fetched;
  } while (hr == S_OK && fetched);
  return seen;
}

void Print(const char* what, const bench::Stats& side, const bench::Stats& base, double goal) {
  const double ratio = side.median / base.median;
  std::printf("%-58s %9.3f ms  %9.3f ms  %5.2fx  (goal <= %.1fx, spread %.0f%%)\n", what,
              side.median / 1e6, base.median / 1e6, ratio, goal, side.Spread() * 100);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kelvane-bench-automation URL [--quick]\n");
    return 2;
  }
  const bool quick = argc > 2 && std::strcmp(argv[2], "--quick") == 0;
  const bench::Plan plan = quick ? bench::Plan{1, 3} : bench::Plan{3, 15};
  ComApartment apartment(COINIT_APARTMENTTHREADED);
  wchar_t url[256];
  MultiByteToWideChar(CP_ACP, 0, argv[1], -1, url, 256);
  ScopedBstr urlText;
  urlText.Assign(url);

  ComPtr<IKelvane> kelvane;
  ComPtr<IKelvaneDomain> domain;
  if (FAILED(CoCreateInstance(CLSID_Kelvane, nullptr, CLSCTX_INPROC_SERVER, IID_IKelvane,
                              kelvane.ReceiveVoid())) ||
      FAILED(kelvane->Init(urlText.Get())) ||
      FAILED(CoCreateInstance(CLSID_KelvaneDomain, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IKelvaneDomain, domain.ReceiveVoid())) ||
      FAILED(domain->Init(urlText.Get()))) {
    std::printf("FAIL: Kelvane or Kelvane.Automation cannot be made for %s\n0 passed, 1 failed\n",
                argv[1]);
    return 1;
  }
  long count = 0;
  domain->get_Count(&count);
  const ULONG expected = static_cast<ULONG>(count);
  std::printf("Kelvane.Automation against Kelvane, %lu names, in process:\n", expected);

  // Draining: each side drains a fresh copy made before the run.
  ComPtr<IEnumTypeNames> enumerator;
  ComPtr<ITypeNames> collection;
  ULONG seenEnum = 0, seenItem = 0, seenNext = 0;
  auto fetchEnumerator = [&] {
    TavRetrievalParams retrieval = {};
    retrieval.noOfElts = -2;
    kelvane->GetAllTypeNames(nullptr, &retrieval, enumerator.Receive());
  };
  auto fetchCollection = [&] { domain->TypeNames(Missing(), Missing(), collection.Receive()); };
  std::vector<bench::Stats> drains = bench::MeasureSideBySide(
      {{fetchEnumerator, [&] { seenEnum = DrainEnumerator(enumerator.Get()); }, [&] { enumerator.Reset(); }},
       {fetchCollection, [&] { seenItem = DrainByItem(collection.Get()); }, [&] { collection.Reset(); }},
       {fetchCollection, [&] { seenNext = DrainByNext(collection.Get()); }, [&] { collection.Reset(); }}},
      plan);
  Check(seenEnum == expected, "Kelvane's enumerator gave every name");
  Check(seenItem == expected, "Item gave every name");
  Check(seenNext == expected, "IEnumVARIANT gave every name");
  std::printf("%-58s %12s  %12s  %6s\n", "", "this", "baseline", "ratio");
  Print("drain TypeNames by Item(i), dual vtable / RemNext drain", drains[1], drains[0], 1.3);
  Print("drain TypeNames by IEnumVARIANT::Next(256) / RemNext drain", drains[2], drains[0], 1.3);

  // Making: the collection against GetAllTypeNames and the drain.
  ULONG made = 0, fetched = 0;
  std::vector<bench::Stats> making = bench::MeasureSideBySide(
      {{nullptr, [&] { fetchEnumerator(); fetched = DrainEnumerator(enumerator.Get()); },
        [&] { enumerator.Reset(); }},
       {nullptr, [&] {
          fetchCollection();
          long n = 0;
          if (collection) collection->get_Count(&n);
          made = static_cast<ULONG>(n);
        },
        [&] { collection.Reset(); }}},
      plan);
  Check(fetched == expected && made == expected, "both sides made every name");
  Print("create TypeNames() / GetAllTypeNames + RemNext drain", making[1], making[0], 1.3);

  std::printf("%d passed, %d failed\n", g_passed, g_failed);
  return g_failed ? 1 : 0;
}
