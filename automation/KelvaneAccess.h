#pragma once
// What the wrapper asks of Kelvane, which it reaches only through COM, as
// any client does: the object made by its class identifier, its error trace,
// and the names of an enumerator sorted, filtered and fetched in one go.
#include <windows.h>

#include "automation/NameList.h"
#include "com/ScopedBstr.h"
#include "kelvane.h"

// The retrieval mode of GetAllTypeNames and UnpackTypeNames: all names at
// once, the only one Kelvane has.
constexpr long kRetrieveAll = -2;

// A new Kelvane object: in process for a client of Kelvane's own bitness, in
// the surrogate's process for a 64-bit one.
HRESULT CreateKelvane(IKelvane** kelvane);

// Whether `kelvane` is the object itself, not a proxy for one elsewhere.
bool IsInProcess(IKelvane* kelvane);

// Kelvane's error trace as it is now; empty when it has none or cannot say.
void ReadTrace(IKelvane* kelvane, ScopedBstr* trace);

// Applies `sort` and `filter` (0: none) to `names`, which holds `count`
// names, then fetches the names that pass into `list`.
HRESULT FetchNames(IEnumTypeNames* names, long count, int sort, int filter, NameList* list);
