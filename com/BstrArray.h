#pragma once
// BstrArray: an array of strings being filled, owned until another owner
// takes the whole array over. It frees the strings made so far and the array
// itself, so a fill that stops half-way leaks nothing.
#include <windows.h>
// windows.h first: oleauto.h needs its types.
#include <oleauto.h>

#include <cstdint>
#include <new>

class BstrArray {
 public:
  // Room for `capacity` strings; Allocated() tells whether it was had.
  explicit BstrArray(ULONG capacity)
      : m_items(capacity <= SIZE_MAX / sizeof(BSTR) ? new (std::nothrow) BSTR[capacity] : nullptr),
        m_capacity(m_items ? capacity : 0) {}
  ~BstrArray() {
    for (ULONG i = 0; i < m_made; ++i) SysFreeString(m_items[i]);
    delete[] m_items;
  }
  BstrArray(const BstrArray&) = delete;
  BstrArray& operator=(const BstrArray&) = delete;

  bool Allocated() const { return m_items != nullptr; }
  // Appends a copy of `length` characters of `text`; false when the copy
  // cannot be made or the array is full.
  bool Add(const wchar_t* text, UINT length) {
    if (m_made == m_capacity) return false;
    BSTR item = SysAllocStringLen(text, length);
    if (!item) return false;
    m_items[m_made++] = item;
    return true;
  }
  ULONG Count() const { return m_made; }
  BSTR* First() const { return m_items; }
  BSTR* AfterLast() const { return m_items + m_made; }
  // The array and its strings are no longer ours to free: the caller has
  // handed them to their new owner (delete[] for the array, SysFreeString for
  // each string).
  void HandOver() {
    m_items = nullptr;
    m_capacity = 0;
    m_made = 0;
  }

 private:
  BSTR* m_items;
  ULONG m_capacity;
  ULONG m_made = 0;
};
