// The two synchronous requests through the answering controller: the cost
// of the request frame around the command and the Unpack.
#include <cwchar>
#include <string>

#include "bench/Workloads.h"
#include "bench/common/Component.h"
#include "com/ScopedBstr.h"

namespace bench {
namespace {

// The "%d" scan that the count's format names, and the wcstol reading that
// does the same work without the formatted-input machinery.
bool ScanD(const wchar_t* text, long* value) {
  int scanned = 0;
  if (std::swscanf(text, L"%d", &scanned) != 1) return false;
  *value = scanned;
  return true;
}
bool ScanWcstol(const wchar_t* text, long* value) {
  wchar_t* end = nullptr;
  *value = std::wcstol(text, &end, 10);
  return end != text;
}

}  // namespace

void MeasureSyncTypeNames(Context& context, const NameSet& names) {
  const size_t n = names.Size();
  context.controller->AnswerTypeNames(names.Packed());
  TavInParams rip = SyncRequest();
  TavRetrievalParams params = {};
  ComPtr<IEnumTypeNames> made;
  HRESULT hr = S_OK;
  auto check = [&](const char* what) {
    return [&, what] {
      if (FAILED(hr) || !made) context.report->AddFault(std::string(what) + " failed");
      made.Reset();
    };
  };
  const Side kelvane{[&] { params.noOfElts = -2; },
                     [&] { hr = context.component->GetAllTypeNames(&rip, &params, made.Receive()); },
                     check("synchronous GetAllTypeNames")};
  const Side unpackAlone{nullptr, [&] { hr = Unpack(context.component, names, &made); },
                         check("UnpackTypeNames")};
  const std::vector<Stats> stats = MeasureSideBySide({kelvane, unpackAlone}, PlanFor(context, n));
  if (params.noOfElts != static_cast<long>(n))
    context.report->AddFault("synchronous GetAllTypeNames did not count every name");
  context.report->Add({"GetAllTypeNames", n, n, "name",
                       {{"Kelvane", stats[0], -1, 0}, {"Unpack alone", stats[1], -1, 1.1}}});
}

void MeasureSyncCount(Context& context, size_t calls) {
  context.controller->AnswerCount(L"7");
  TavInParams rip = SyncRequest();
  long counted = 0;
  bool wrong = false;
  const Side kelvane{nullptr, [&] {
                       for (size_t i = 0; i < calls; ++i) {
                         counted = 0;
                         wrong |= context.component->GetNoOfTypes(&rip, &counted) != S_OK || counted != 7;
                       }
                     },
                     nullptr};

  // What the frame wraps: the one send to the domain object, and the scan.
  ITavDomainObject* domain = context.controller->DomainObject();
  ScopedBstr verb, url, attribute, argument;
  verb.Assign(L"Get");
  url.Assign(L"/benchctl/CONFIG/types");
  attribute.Assign(L"NumChilds");
  argument.Assign(L"");
  // With `ownTexts`, each call allocates and frees its verb, attribute and
  // argument, as the contract asks of every request: the least a request
  // can cost.
  auto sendAndScan = [&](bool (*scan)(const wchar_t*, long*), bool ownTexts) {
    return Side{nullptr, [&, scan, ownTexts] {
                  for (size_t i = 0; i < calls; ++i) {
                    TavOutParams out = {};
                    long value = 0;
                    HRESULT sent;
                    if (ownTexts) {
                      ScopedBstr v, a, g;
                      v.Assign(L"Get");
                      a.Assign(L"NumChilds");
                      g.Assign(L"");
                      sent = domain->SendCommand(&rip, &out, v.Get(), url.Get(), a.Get(), g.Get());
                    } else {
                      sent = domain->SendCommand(&rip, &out, verb.Get(), url.Get(), attribute.Get(),
                                                 argument.Get());
                    }
                    wrong |= FAILED(sent) || !scan(out.data.bstrVal, &value) || value != 7;
                    VariantClear(&out.data);
                  }
                },
                nullptr};
  };
  const std::vector<Stats> stats =
      MeasureSideBySide({kelvane, sendAndScan(ScanD, false), sendAndScan(ScanWcstol, false),
                         sendAndScan(ScanWcstol, true)},
                        PlanFor(context, calls));
  if (wrong) context.report->AddFault("GetNoOfTypes did not read the count 7");
  context.report->Add({"GetNoOfTypes", calls, calls, "call",
                       {{"Kelvane", stats[0], -1, 0},
                        {"SendCommand + %d", stats[1], -1, 0},
                        {"SendCommand + wcstol", stats[2], -1, 0},
                        {"texts+SendCommand+wcstol", stats[3], -1, 0}}});
}

}  // namespace bench
