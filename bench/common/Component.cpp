/*
 * Creates and initialises a Kelvane object and wraps the calls that the workloads share. The input
 * variant of Unpack still belongs to the NameSet, so it is never cleared here.
 */
#include "bench/common/Component.h"

#include <cstdio>

#include "domain/Kelvane.h"

namespace bench {

ComPtr<IKelvane> MakeComponent() {
  ComPtr<IKelvane> component;
  HRESULT hr = CKelvane::CreateInstance(nullptr, IID_IKelvane, component.ReceiveVoid());
  if (FAILED(hr)) {
    std::fprintf(stderr, "kelvane-bench: creating the component failed: 0x%08lX\n", hr);
    return ComPtr<IKelvane>();
  }
  BSTR url = SysAllocString(L"/benchctl/CONFIG/types");
  hr = component->Init(url);
  // Freed before the result is looked at, so both outcomes release it.
  SysFreeString(url);
  if (FAILED(hr)) {
    std::fprintf(stderr, "kelvane-bench: Init failed: 0x%08lX\n", hr);
    return ComPtr<IKelvane>();
  }
  return component;
}

HRESULT Unpack(IKelvane* component, const NameSet& names, ComPtr<IEnumTypeNames>* result) {
  TavRetrievalParams params = {};
  return component->UnpackTypeNames(names.PackedVariant(), &params, result->Receive());
}

BSTR* Storage(IEnumTypeNames* enumerator, ULONG* count) {
  ComPtr<ITavEnumInternal> internal;
  BSTR* first = nullptr;
  *count = 0;
  if (FAILED(enumerator->QueryInterface(IID_ITavEnumInternal, internal.ReceiveVoid())))
    return nullptr;
  internal->GetItems(count, &first);
  // The array belongs to the enumerator, not to the caller: it must not be freed, nor used after
  // the enumerator is released.
  return first;
}

TavInParams SyncRequest() {
  TavInParams rip = {};
  rip.callType = Sync;
  return rip;
}

}  // namespace bench
