/* RemNext across an apartment or process boundary. The caller's side makes
 * the checks that the enumerator makes first, so that a null array or a null
 * count gives E_POINTER with nothing written, as in process; only a valid
 * call travels, always with a count to carry the length of the array. */
#include <objbase.h>

#include "kelvane_wire.h"

HRESULT CALLBACK IEnumTypeNames_RemNext_Proxy(IEnumTypeNames* This, ULONG cElems,
                                              BSTR* prgElems, ULONG* pcFetched) {
  if (!prgElems) return E_POINTER;
  if (cElems != 1 && !pcFetched) return E_POINTER;
  /* From here on a failure of the crossing itself (no memory on this side,
   * a server that has gone) leaves a count of 0, not the caller's. */
  if (pcFetched) *pcFetched = 0;
  /* The wire fills a whole array; the caller's slots past the fetched ones
   * stay as they were, as in process, so the answer lands in a buffer of
   * our own first. */
  BSTR few[16];
  BSTR* buffer = few;
  if (cElems > sizeof(few) / sizeof(few[0])) {
    if (cElems > ((ULONG)-1) / sizeof(BSTR)) return E_OUTOFMEMORY;
    buffer = (BSTR*)CoTaskMemAlloc(cElems * sizeof(BSTR));
    if (!buffer) return E_OUTOFMEMORY;
  }
  ULONG fetched = 0;
  HRESULT hr = IEnumTypeNames_RemoteRemNext_Proxy(This, cElems, buffer, &fetched);
  if (fetched > cElems) fetched = 0;
  for (ULONG i = 0; i < fetched; ++i) prgElems[i] = buffer[i];
  if (buffer != few) CoTaskMemFree(buffer);
  /* The enumerator writes the count on success and, as 0, when a copy
   * failed; every other failure leaves the 0 written above. */
  if (pcFetched && (SUCCEEDED(hr) || hr == E_OUTOFMEMORY)) *pcFetched = fetched;
  return hr;
}

HRESULT __RPC_STUB IEnumTypeNames_RemNext_Stub(IEnumTypeNames* This, ULONG cElems,
                                               BSTR* prgElems, ULONG* pcFetched) {
  /* An array of no elements may arrive as no array at all: the enumerator
   * still gets a valid one, and answers S_OK with nothing fetched. */
  BSTR none[1];
  return This->lpVtbl->RemNext(This, cElems, prgElems ? prgElems : none, pcFetched);
}
