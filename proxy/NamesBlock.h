/* The type names of an enumerator as one packed block, for the one reply
 * that carries them across an apartment or a process: a 32-bit count, then
 * for each name its length in UTF-16 code units (32 bits) and those units,
 * all in the machine's byte order (both sides run on one machine). Readable
 * from C (the wire code) and C++ (the enumerator's side). */
#ifndef KELVANE_NAMES_BLOCK_H
#define KELVANE_NAMES_BLOCK_H

#include <objbase.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The reply's error for a block that is short, too long, or claims more
 * names than it holds: the wire's own "bad stub data". */
#define KELVANE_E_BAD_NAMES_BLOCK HRESULT_FROM_WIN32(RPC_X_BAD_STUB_DATA)

/* The called side. S_OK with a block from CoTaskMemAlloc in *block (its size
 * in *size) when `enumerator` is one of ours (it answers ITavEnumInternal)
 * and every name is a string; S_FALSE with nothing made otherwise, and also
 * when memory runs out: the enumerator then travels as itself. */
HRESULT KelvanePackNames(IUnknown* enumerator, ULONG* size, BYTE** block);

/* The caller's side: a new enumerator over the names of `block`, at its
 * start, unsorted and unfiltered, as IEnumTypeNames in *enumerator, holding
 * `keepAlive` (the module that holds its code) for as long as it lives.
 * KELVANE_E_BAD_NAMES_BLOCK for a malformed block and E_OUTOFMEMORY, each
 * with nothing made. The block stays the caller's. */
HRESULT KelvaneEnumeratorFromNames(const BYTE* block, ULONG size, IUnknown* keepAlive,
                                   void** enumerator);

#ifdef __cplusplus
}
#endif

#endif
