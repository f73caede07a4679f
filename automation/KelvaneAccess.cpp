#include "automation/KelvaneAccess.h"

#include "com/ComPtr.h"

HRESULT CreateKelvane(IKelvane** kelvane) {
  return CoCreateInstance(CLSID_Kelvane, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                          IID_IKelvane, reinterpret_cast<void**>(kelvane));
}

bool IsInProcess(IKelvane* kelvane) {
  // Every proxy answers IMultiQI; Kelvane answers only its own interfaces.
  ComPtr<IMultiQI> proxy;
  return FAILED(QueryInto(kelvane, IID_IMultiQI, &proxy));
}

void ReadTrace(IKelvane* kelvane, ScopedBstr* trace) {
  trace->Reset();
  ComPtr<ITavHelperBase> helper;
  if (!kelvane || FAILED(QueryInto(kelvane, IID_ITavHelperBase, &helper))) return;
  if (FAILED(helper->GetLastErrorInfo(trace->Receive()))) trace->Reset();
}

HRESULT FetchNames(IEnumTypeNames* names, long count, int sort, int filter, NameList* list) {
  if (sort) {
    const HRESULT hr = names->Sort(sort);
    if (FAILED(hr)) return hr;
  }
  if (filter) {
    const HRESULT hr = names->Filter(filter);
    if (FAILED(hr)) return hr;
  }
  if (!list->Allocate(count > 0 ? static_cast<ULONG>(count) : 0)) return E_OUTOFMEMORY;
  // One call fetches them all: the count is known, and across a process
  // boundary one reply costs less than many.
  while (list->FreeCount() > 0) {
    ULONG fetched = 0;
    const HRESULT hr = names->RemNext(list->FreeCount(), list->FreeSlots(), &fetched);
    if (FAILED(hr)) return hr;
    list->Filled(fetched <= list->FreeCount() ? fetched : 0);
    if (hr != S_OK || fetched == 0) break;
  }
  return S_OK;
}
