/* The type names of an enumerator as one packed block, for the one reply
 * that carries them across an apartment or a process. A 32-bit count, then
 * for each name a prefix and its units. The prefix is the name's length in
 * UTF-16 code units times two, plus one when every unit is below 256, as an
 * unsigned number in 7-bit groups, the lowest first, the high bit set on
 * every byte but the last: one byte up to 63 units, at most five, never a
 * longer form than the number needs. A name whose prefix has the low bit
 * set sends each unit as one byte (its low byte), any other name each unit
 * as two. The count and the wide units are in the machine's byte order
 * (both sides run on one machine). Most names are short and Latin, so most
 * take one byte a unit and one for the prefix: the reply's bytes are what a
 * boundary pays for. Readable from C (the wire code) and C++ (the
 * enumerator's side). */
#ifndef KELVANE_NAMES_BLOCK_H
#define KELVANE_NAMES_BLOCK_H

#include <objbase.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The reply's error for a block that is short, too long, claims more names
 * than it holds, or has a prefix in a form the packer never writes: the
 * wire's own "bad stub data". */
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
