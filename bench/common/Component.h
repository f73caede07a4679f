#pragma once
// The component under measurement, reached through its public interfaces
// only: made by its own creation function and initialised over the
// answering controller, exactly as a client would use it.
#include <windows.h>

#include "bench/common/Names.h"
#include "com/ComPtr.h"
#include "kelvane.h"

namespace bench {

// A Kelvane object after a successful Init, or null (with the reason on
// stderr). The answering controller must be registered.
ComPtr<IKelvane> MakeComponent();

// UnpackTypeNames of the packed list of `names`.
HRESULT Unpack(IKelvane* component, const NameSet& names, ComPtr<IEnumTypeNames>* result);

// The enumerator's own storage, in its current order, through ITavEnumInternal;
// null when the enumerator does not answer it.
BSTR* Storage(IEnumTypeNames* enumerator, ULONG* count);

// A synchronous request with no callback.
TavInParams SyncRequest();

}  // namespace bench
