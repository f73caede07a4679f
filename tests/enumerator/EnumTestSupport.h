#pragma once
// Shared pieces of the enumerator tests: enumerators made the way the
// component makes them, a reader that frees what it fetches (and the drain
// of EnumDrain.h), and a watch on one array's release.
#include <windows.h>

#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "enumerator/TypeNameEnum.h"
#include "tests/support/EnumDrain.h"

namespace enumtest {

typedef std::vector<std::wstring> Names;

// An enumerator that owns an array of copies of `names` (ownership mode 2,
// no keep-alive object), as the unpacking of a name list makes it.
// `array`, when given, receives the array handed over.
ComPtr<IEnumTypeNames> MakeEnum(const Names& names, BSTR** array = nullptr);
// The same, but the unreferenced object itself, for tests that reach into
// the class (AdoptItems with a keep-alive object, destruction before use).
TypeNameEnumObject* MakeObject();

// One Next call for `count` names; the copies are freed after reading.
struct Fetched {
  HRESULT hr;
  ULONG count;
  Names names;
};
Fetched Next(IEnumTypeNames* e, ULONG count);
// The stored names, in their current order, read through ITavEnumInternal.
Names Items(IEnumTypeNames* e);

// Counts how often the array at `watched` is given back by array delete.
void WatchArray(const void* watched);
int WatchedArrayFrees();

}  // namespace enumtest
