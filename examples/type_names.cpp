// type_names: the type names of a domain in natural order, optionally only
// those of one character class.
//
//   type_names /demo/CONFIG/robots             every name
//   type_names /demo/CONFIG/robots letters     names of letters only
//   type_names /demo/CONFIG/robots digits      names of digits only
//   type_names /demo/CONFIG/robots alnum       letters and digits only
//
// A synchronous GetAllTypeNames gives an enumerator of all names.
// Sort(TavSortNatural) orders it naturally (numbers by value: "x9" before
// "x10"), Filter picks a class, and RemNext pages through what passes. Exit
// code 0, 1 on a failure (HRESULT and error trace on stderr), 2 for a wrong
// command line.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

#include "client_support.hpp"
#include "kelvane.h"

namespace {

struct FilterChoice {
  const wchar_t* name;
  TavFilterMode mode;
  const char* description;
};
constexpr FilterChoice kFilters[] = {
    {L"letters", TavFilterLetters, "letters only"},
    {L"digits", TavFilterDigits, "digits only"},
    {L"alnum", TavFilterLettersOrDigits, "letters and digits only"},
};

// RetrieveAll, the one retrieval mode: every name in one answer.
constexpr long kRetrieveAll = -2;

int ShowTypeNames(const wchar_t* url, const FilterChoice* filter) {
  client::Ptr<IKelvane> kelvane;
  if (FAILED(client::OpenDomain(url, &kelvane))) return 1;

  // No call parameters: a synchronous request, answered by the call itself.
  TavRetrievalParams retrieval = {};
  retrieval.noOfElts = kRetrieveAll;
  client::Ptr<IEnumTypeNames> names;
  HRESULT hr = kelvane->GetAllTypeNames(nullptr, &retrieval, names.Receive());
  if (FAILED(hr)) {
    client::ReportFailure("GetAllTypeNames", hr, kelvane.Get());
    return 1;
  }
  // The enumerator holds its own copy of the names: the component can go.
  kelvane.Reset();

  names->Sort(TavSortNatural);  // numbers by value, case-sensitive
  if (filter) names->Filter(filter->mode);

  std::fputs("Type names of ", stdout);
  client::Print(stdout, url);
  std::printf(", in natural order%s%s:\n", filter ? ", " : "",
              filter ? filter->description : "");

  // Next hands out copies in batches; S_FALSE says the end came first. A
  // 64-bit program reaches the enumerator in another process, where each
  // call is a round trip: thousands a call.
  unsigned long shown = 0;
  std::vector<BSTR> batch(4096);
  for (;;) {
    unsigned long fetched = 0;
    hr = names->RemNext(static_cast<unsigned long>(batch.size()), batch.data(), &fetched);
    if (FAILED(hr)) {
      client::ReportFailure("RemNext", hr, nullptr);
      return 1;
    }
    for (unsigned long i = 0; i < fetched; ++i) {
      client::Bstr name;
      *name.Receive() = batch[i];  // each copy is ours to free
      std::fputs("  ", stdout);
      client::Print(stdout, name.Get());
      std::fputs("\n", stdout);
    }
    shown += fetched;
    if (hr == S_FALSE) break;
  }
  // noOfElts now holds the number of names in the answer, filter or not.
  std::printf("%lu of %ld names shown.\n", shown, retrieval.noOfElts);
  return 0;
}

}  // namespace

int main() {
  client::Arguments args;
  const FilterChoice* filter = nullptr;
  if (args.Count() == 3) {
    for (const FilterChoice& choice : kFilters) {
      if (std::wcscmp(args[2], choice.name) == 0) filter = &choice;
    }
  }
  if (args.Count() < 2 || args.Count() > 3 || (args.Count() == 3 && !filter)) {
    std::fputs("usage: type_names /controller/CONFIG/domain [letters|digits|alnum]\n", stderr);
    return 2;
  }
  client::Apartment com(COINIT_APARTMENTTHREADED);
  if (FAILED(com.Result())) return 1;
  return ShowTypeNames(args[1], filter);
}
