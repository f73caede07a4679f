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

/* What the caller's side keeps around the call: the retrieval record as the
 * caller had it, and the block that the reply brings. */
typedef struct NamesReply {
  TavRetrievalParams before;
  ULONG size;
  BYTE* block;
} NamesReply;

static void AwaitNames(NamesReply* reply, const TavRetrievalParams* pRetPar) {
  const TavRetrievalParams none = {0};
  reply->before = pRetPar ? *pRetPar : none;
  reply->size = 0;
  reply->block = NULL;
}

/* The caller's side, after the call: the enumerator from the block when one
 * came. A block that is refused, or memory that runs out, fails the call
 * with nothing made, and the retrieval record reads as the caller had it,
 * as when the enumerator cannot be made in process. */
static HRESULT NamesArrived(HRESULT hr, NamesReply* reply, IEnumTypeNames** ppTypeNames,
                            TavRetrievalParams* pRetPar) {
  if (!reply->block) return hr;
  if (SUCCEEDED(hr) && ppTypeNames && !*ppTypeNames) {
    const HRESULT made = KelvaneEnumeratorFromNames(reply->block, reply->size,
                                                    KelvaneProxyModule(), (void**)ppTypeNames);
    if (FAILED(made)) {
      hr = made;
      if (pRetPar) *pRetPar = reply->before;
    }
  }
  CoTaskMemFree(reply->block);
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
  NamesReply reply;
  AwaitNames(&reply, pRetPar);
  return NamesArrived(IKelvane_RemoteGetAllTypeNames_Proxy(This, rip, pRetPar, ppTypeNames,
                                                           &reply.size, &reply.block),
                      &reply, ppTypeNames, pRetPar);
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
  NamesReply reply;
  AwaitNames(&reply, pRetPar);
  return NamesArrived(IKelvane_RemoteUnpackTypeNames_Proxy(This, var, pRetPar, ppTypeNames,
                                                           &reply.size, &reply.block),
                      &reply, ppTypeNames, pRetPar);
}

HRESULT __RPC_STUB IKelvane_UnpackTypeNames_Stub(IKelvane* This, VARIANT var,
                                                 TavRetrievalParams* pRetPar,
                                                 IEnumTypeNames** ppTypeNames, ULONG* pcbNames,
                                                 BYTE** ppNames) {
  const HRESULT hr = This->lpVtbl->UnpackTypeNames(This, var, pRetPar, ppTypeNames);
  return PackReply(hr, ppTypeNames, pcbNames, ppNames);
}
