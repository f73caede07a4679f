#include "proxy/NamesBlock.h"

#include <climits>
#include <cstring>
#include <memory>

#include "com/BstrArray.h"
#include "com/ComPtr.h"
#include "com/HandOut.h"
#include "com/ReturnIfFailed.h"
#include "enumerator/TypeNameEnum.h"

namespace {

constexpr ULONG kWord = sizeof(UINT32);

UINT32 ReadWord(const BYTE* at) {
  UINT32 word;
  std::memcpy(&word, at, sizeof(word));
  return word;
}

BYTE* WriteWord(BYTE* at, UINT32 word) {
  std::memcpy(at, &word, sizeof(word));
  return at + sizeof(word);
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
  unsigned long long total = kWord;
  for (ULONG i = 0; i < count; ++i) {
    if (!first[i]) return S_FALSE;  // a null string has no packed form
    total += kWord + static_cast<unsigned long long>(SysStringLen(first[i])) * sizeof(OLECHAR);
    if (total > LONG_MAX) return S_FALSE;
  }
  BYTE* made = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<SIZE_T>(total)));
  if (!made) return S_FALSE;
  BYTE* at = WriteWord(made, count);
  for (ULONG i = 0; i < count; ++i) {
    const UINT length = SysStringLen(first[i]);
    at = WriteWord(at, length);
    std::memcpy(at, first[i], length * sizeof(OLECHAR));
    at += length * sizeof(OLECHAR);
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
  // Each name takes at least its length: a count beyond that is a lie, and
  // no array is made for it.
  if (count > (size - kWord) / kWord) return KELVANE_E_BAD_NAMES_BLOCK;

  std::unique_ptr<TypeNameEnumObject> object;  // destroyed directly, and its names, until handed out
  RETURN_IF_FAILED(MakeUnhanded(&object));

  BstrArray names(count);  // until the enumerator takes the array over
  if (!names.Allocated()) return E_OUTOFMEMORY;
  ULONG at = kWord;
  for (ULONG i = 0; i < count; ++i) {
    if (size - at < kWord) return KELVANE_E_BAD_NAMES_BLOCK;
    const ULONG length = ReadWord(block + at);
    at += kWord;
    if (length > (size - at) / sizeof(OLECHAR)) return KELVANE_E_BAD_NAMES_BLOCK;
    // SysAllocStringLen copies bytes: the units need not be aligned.
    const OLECHAR* text = reinterpret_cast<const OLECHAR*>(block + at);
    if (!names.Add(text, length)) return E_OUTOFMEMORY;
    at += length * static_cast<ULONG>(sizeof(OLECHAR));
  }
  if (at != size) return KELVANE_E_BAD_NAMES_BLOCK;  // more than its names

  object->AdoptItems(names.First(), names.AfterLast(), keepAlive);
  names.HandOver();
  return HandOut(&object, IID_IEnumTypeNames, enumerator);
}
