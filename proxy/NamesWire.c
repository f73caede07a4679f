/* GetAllTypeNames and UnpackTypeNames across an apartment or a process. The
 * called side reads the new enumerator's names through ITavEnumInternal and
 * sends them packed in the one reply, in place of the enumerator
 * (NamesBlock.h); the caller's side makes the enumerator in its own process
 * from them, so that its paging, sorting and filtering make no round trips
 * and its release makes none either. The caller sees what it would see in
 * process: the same names in the same order, the same results, and an
 * enumerator that answers exactly what one made in process answers. An
 * enumerator that is not one of ours travels as itself, as before. */
#include <objbase.h>

#include "kelvane_wire.h"
#include "NamesBlock.h"

/* DllData.c: what keeps this DLL loaded while an enumerator made here lives. */
IUnknown* KelvaneProxyModule(void);

/* The caller's side, after the call: the enumerator from the block when one
 * came. A block that is refused, or memory that runs out, fails the call
 * with nothing made, and the retrieval record reads as the caller had it,
 * as when the enumerator cannot be made in process. */
static HRESULT NamesArrived(HRESULT hr, ULONG size, BYTE* block, IEnumTypeNames** ppTypeNames,
                            TavRetrievalParams* pRetPar, const TavRetrievalParams* before) {
  if (!block) return hr;
  if (SUCCEEDED(hr) && ppTypeNames && !*ppTypeNames) {
    const HRESULT made =
        KelvaneEnumeratorFromNames(block, size, KelvaneProxyModule(), (void**)ppTypeNames);
    if (FAILED(made)) {
      hr = made;
      if (pRetPar) *pRetPar = *before;
    }
  }
  CoTaskMemFree(block);
  return hr;
}

/* The called side, after the call: the names in place of the enumerator
 * when it is one of ours. */
static HRESULT PackReply(HRESULT hr, IEnumTypeNames** ppTypeNames, ULONG* pcbNames, BYTE** ppNames) {
  *pcbNames = 0;
  *ppNames = NULL;
  if (SUCCEEDED(hr) && *ppTypeNames &&
      KelvanePackNames((IUnknown*)*ppTypeNames, pcbNames, ppNames) == S_OK) {
    (*ppTypeNames)->lpVtbl->Release(*ppTypeNames);
    *ppTypeNames = NULL;
  }
  return hr;
}

HRESULT CALLBACK IKelvane_GetAllTypeNames_Proxy(IKelvane* This, TavInParams* rip,
                                                TavRetrievalParams* pRetPar,
                                                IEnumTypeNames** ppTypeNames) {
  TavRetrievalParams before = {0};
  ULONG size = 0;
  BYTE* block = NULL;
  HRESULT hr;
  if (pRetPar) before = *pRetPar;
  hr = IKelvane_RemoteGetAllTypeNames_Proxy(This, rip, pRetPar, ppTypeNames, &size, &block);
  return NamesArrived(hr, size, block, ppTypeNames, pRetPar, &before);
}

HRESULT __RPC_STUB IKelvane_GetAllTypeNames_Stub(IKelvane* This, TavInParams* rip,
                                                 TavRetrievalParams* pRetPar,
                                                 IEnumTypeNames** ppTypeNames, ULONG* pcbNames,
                                                 BYTE** ppNames) {
  const HRESULT hr = This->lpVtbl->GetAllTypeNames(This, rip, pRetPar, ppTypeNames);
  return PackReply(hr, ppTypeNames, pcbNames, ppNames);
}

HRESULT CALLBACK IKelvane_UnpackTypeNames_Proxy(IKelvane* This, VARIANT var,
                                                TavRetrievalParams* pRetPar,
                                                IEnumTypeNames** ppTypeNames) {
  TavRetrievalParams before = {0};
  ULONG size = 0;
  BYTE* block = NULL;
  HRESULT hr;
  if (pRetPar) before = *pRetPar;
  hr = IKelvane_RemoteUnpackTypeNames_Proxy(This, var, pRetPar, ppTypeNames, &size, &block);
  return NamesArrived(hr, size, block, ppTypeNames, pRetPar, &before);
}

HRESULT __RPC_STUB IKelvane_UnpackTypeNames_Stub(IKelvane* This, VARIANT var,
                                                 TavRetrievalParams* pRetPar,
                                                 IEnumTypeNames** ppTypeNames, ULONG* pcbNames,
                                                 BYTE** ppNames) {
  const HRESULT hr = This->lpVtbl->UnpackTypeNames(This, var, pRetPar, ppTypeNames);
  return PackReply(hr, ppTypeNames, pcbNames, ppNames);
}
