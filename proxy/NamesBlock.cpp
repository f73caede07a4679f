#include "proxy/NamesBlock.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "com/BstrBlock.h"
#include "com/ComPtr.h"
#include "com/HandOut.h"
#include "com/ReturnIfFailed.h"
#include "enumerator/TypeNameEnum.h"

namespace {

constexpr ULONG kWord = sizeof(UINT32);
constexpr UINT32 kNarrow = 1;             // the prefix's bit for one byte a unit
constexpr ULONG kLongestPrefix = 5;       // 7 bits a byte: any 32-bit number
constexpr BYTE kMore = 0x80;              // another byte of the prefix follows
constexpr OLECHAR kWidestNarrowUnit = 0xFF;

UINT32 ReadWord(const BYTE* at) {
  UINT32 word;
  std::memcpy(&word, at, sizeof(word));
  return word;
}

BYTE* WriteWord(BYTE* at, UINT32 word) {
  std::memcpy(at, &word, sizeof(word));
  return at + sizeof(word);
}

bool IsNarrow(const OLECHAR* text, UINT length) {
  for (UINT i = 0; i < length; ++i) {
    if (text[i] > kWidestNarrowUnit) return false;
  }
  return true;
}

// A BSTR's length in units fits in 31 bits, so its prefix fits in 32.
UINT32 PrefixOf(const OLECHAR* text, UINT length) {
  return static_cast<UINT32>(length) << 1 | (IsNarrow(text, length) ? kNarrow : 0);
}

ULONG PrefixBytes(UINT32 prefix) {
  ULONG bytes = 1;
  for (; prefix >= kMore; prefix >>= 7) ++bytes;
  return bytes;
}

BYTE* WritePrefix(BYTE* at, UINT32 prefix) {
  for (; prefix >= kMore; prefix >>= 7) *at++ = static_cast<BYTE>(prefix | kMore);
  *at++ = static_cast<BYTE>(prefix);
  return at;
}

// The prefix at `*at`, which is left after it; false when it runs past
// `end`, needs more than 32 bits, or is longer than its number needs (a
// last byte of 0 after others), none of which the packer writes.
bool ReadPrefix(const BYTE** at, const BYTE* end, UINT32* prefix) {
  unsigned long long value = 0;
  for (ULONG i = 0; i < kLongestPrefix && *at != end; ++i) {
    const BYTE byte = *(*at)++;
    value |= static_cast<unsigned long long>(byte & ~kMore) << (7 * i);
    if (!(byte & kMore)) {
      if (i > 0 && byte == 0) return false;
      if (value > UINT32_MAX) return false;
      *prefix = static_cast<UINT32>(value);
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" HRESULT KelvanePackNames(IUnknown* enumerator, ULONG* size, BYTE** block) {
  *size = 0;
  *block = nullptr;
  ComPtr<ITavEnumInternal> internal;
  if (!enumerator ||
      FAILED(enumerator->QueryInterface(IID_ITavEnumInternal, internal.ReceiveVoid())) ||
      !internal) {
    return S_FALSE;
  }
  ULONG count = 0;
  BSTR* first = nullptr;
  if (FAILED(internal->GetItems(&count, &first)) || (count && !first)) return S_FALSE;
  // Straight from the stored names: measured first, then written.
  unsigned long long total = kWord;
  for (ULONG i = 0; i < count; ++i) {
    if (!first[i]) return S_FALSE;  // a null string has no packed form
    const UINT length = SysStringLen(first[i]);
    const UINT32 prefix = PrefixOf(first[i], length);
    total += PrefixBytes(prefix) +
             static_cast<unsigned long long>(length) * ((prefix & kNarrow) ? 1 : sizeof(OLECHAR));
    if (total > LONG_MAX) return S_FALSE;
  }
  BYTE* made = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<SIZE_T>(total)));
  if (!made) return S_FALSE;
  BYTE* at = WriteWord(made, count);
  for (ULONG i = 0; i < count; ++i) {
    const OLECHAR* text = first[i];
    const UINT length = SysStringLen(first[i]);
    const UINT32 prefix = PrefixOf(text, length);
    at = WritePrefix(at, prefix);
    if (prefix & kNarrow) {
      for (UINT unit = 0; unit < length; ++unit) *at++ = static_cast<BYTE>(text[unit]);
    } else {
      std::memcpy(at, text, length * sizeof(OLECHAR));
      at += length * sizeof(OLECHAR);
    }
  }
  *size = static_cast<ULONG>(total);
  *block = made;
  return S_OK;
}

extern "C" HRESULT KelvaneEnumeratorFromNames(const BYTE* block, ULONG size, IUnknown* keepAlive,
                                              void** enumerator) {
  *enumerator = nullptr;
  if (!block || size < kWord) return KELVANE_E_BAD_NAMES_BLOCK;
  const ULONG count = ReadWord(block);
  // Each name takes at least its one-byte prefix: a count beyond that is a
  // lie, and no array is made for it.
  if (count > size - kWord) return KELVANE_E_BAD_NAMES_BLOCK;

  // The whole block is read once before anything is made: a malformed one
  // costs nothing, and the names' storage is measured for one allocation.
  const BYTE* const names = block + kWord;
  const BYTE* const end = block + size;
  const BYTE* at = names;
  unsigned long long storageBytes = 0;  // at most 2 bytes a unit and 9 a name: no overflow
  for (ULONG i = 0; i < count; ++i) {
    UINT32 prefix = 0;
    if (!ReadPrefix(&at, end, &prefix)) return KELVANE_E_BAD_NAMES_BLOCK;
    const UINT length = prefix >> 1;
    const size_t unitBytes = (prefix & kNarrow) ? 1 : sizeof(OLECHAR);
    if (length > static_cast<size_t>(end - at) / unitBytes) return KELVANE_E_BAD_NAMES_BLOCK;
    at += length * unitBytes;
    const size_t bytes = BstrBlock::BytesFor(length);
    if (!bytes) return KELVANE_E_BAD_NAMES_BLOCK;  // longer than any BSTR, so never packed
    storageBytes += bytes;
  }
  if (at != end) return KELVANE_E_BAD_NAMES_BLOCK;  // more than its names
  if (storageBytes > SIZE_MAX || count > SIZE_MAX / sizeof(BSTR)) return E_OUTOFMEMORY;

  std::unique_ptr<TypeNameEnumObject> object;  // destroyed directly until handed out
  RETURN_IF_FAILED(MakeUnhanded(&object));
  std::unique_ptr<BSTR[]> items(new (std::nothrow) BSTR[count]);  // until the enumerator takes them over
  if (!items) return E_OUTOFMEMORY;
  BstrBlock storage(static_cast<size_t>(storageBytes));
  if (!storage.Allocated()) return E_OUTOFMEMORY;
  at = names;
  for (ULONG i = 0; i < count; ++i) {
    UINT32 prefix = 0;
    ReadPrefix(&at, end, &prefix);  // read and found good above
    const UINT length = prefix >> 1;
    BSTR name = storage.AddUnfilled(length);
    if (prefix & kNarrow) {
      for (UINT unit = 0; unit < length; ++unit) name[unit] = at[unit];
      at += length;
    } else {
      std::memcpy(name, at, length * sizeof(OLECHAR));  // the units need not be aligned
      at += length * sizeof(OLECHAR);
    }
    items[i] = name;
  }
  object->AdoptItemsIn(items.get(), items.get() + count, storage.HandOver(), keepAlive);
  items.release();
  return HandOut(&object, IID_IEnumTypeNames, enumerator);
}
