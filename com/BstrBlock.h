#pragma once
// BstrBlock: many strings laid out as BSTRs (a 32-bit byte length, the
// characters, a null character) in one allocation, freed all at once. For
// storage that is read and copied but never freed or resized string by
// string: it costs one allocation where BSTRs cost one each.
#include <windows.h>
// windows.h first: oleauto.h needs its types.
#include <oleauto.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

class BstrBlock {
 public:
  // The bytes one string of `length` characters takes, its length word kept
  // aligned for the next one; 0 when that many do not fit in a BSTR.
  static size_t BytesFor(UINT length) {
    if (length > (UINT32_MAX - sizeof(UINT32) - sizeof(OLECHAR)) / sizeof(OLECHAR)) return 0;
    const size_t bytes = sizeof(UINT32) + static_cast<size_t>(length) * sizeof(OLECHAR) + sizeof(OLECHAR);
    return (bytes + kAlign - 1) / kAlign * kAlign;
  }

  // Room for strings of `bytes` together (a sum of BytesFor); Allocated()
  // tells whether it was had.
  explicit BstrBlock(size_t bytes)
      : m_first(new (std::nothrow) unsigned char[bytes ? bytes : 1]), m_size(m_first ? bytes : 0) {}
  ~BstrBlock() { delete[] m_first; }
  BstrBlock(const BstrBlock&) = delete;
  BstrBlock& operator=(const BstrBlock&) = delete;

  bool Allocated() const { return m_first != nullptr; }
  // The next string, of `length` characters for the caller to fill, with its
  // length and final null in place; null when the room is used up.
  BSTR AddUnfilled(UINT length) {
    const size_t bytes = BytesFor(length);
    if (!bytes || bytes > m_size - m_used) return nullptr;
    unsigned char* at = m_first + m_used;
    const UINT32 byteLength = length * static_cast<UINT32>(sizeof(OLECHAR));
    std::memcpy(at, &byteLength, sizeof(byteLength));
    BSTR text = reinterpret_cast<BSTR>(at + sizeof(byteLength));
    text[length] = L'\0';
    m_used += bytes;
    return text;
  }
  // The block, which is no longer ours to free: its new owner frees it with
  // delete[], and its strings with it.
  unsigned char* HandOver() {
    unsigned char* first = m_first;
    m_first = nullptr;
    m_size = m_used = 0;
    return first;
  }

 private:
  static constexpr size_t kAlign = sizeof(UINT32);
  unsigned char* m_first;
  size_t m_size;
  size_t m_used = 0;
};
