#pragma once
// The names of a snapshot: an array of strings that one owner frees.
#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <new>

class NameList {
 public:
  NameList() = default;
  ~NameList() { Clear(); }
  NameList(const NameList&) = delete;
  NameList& operator=(const NameList&) = delete;

  // Room for `capacity` names, the old ones freed; false without memory.
  bool Allocate(ULONG capacity) {
    Clear();
    if (capacity == 0) return true;
    if (capacity > SIZE_MAX / sizeof(BSTR)) return false;
    m_items = new (std::nothrow) BSTR[capacity];
    if (!m_items) return false;
    m_capacity = capacity;
    return true;
  }
  // For a fill: the free slots, and how many of them the fill made.
  BSTR* FreeSlots() { return m_items + m_count; }
  ULONG FreeCount() const { return m_capacity - m_count; }
  void Filled(ULONG made) { m_count += made; }

  // Exchanges the contents of two lists.
  void Swap(NameList* other) {
    BSTR* items = m_items;
    m_items = other->m_items;
    other->m_items = items;
    const ULONG count = m_count, capacity = m_capacity;
    m_count = other->m_count;
    m_capacity = other->m_capacity;
    other->m_count = count;
    other->m_capacity = capacity;
  }

  ULONG Count() const { return m_count; }
  BSTR At(ULONG index) const { return m_items[index]; }

 private:
  void Clear() {
    for (ULONG i = 0; i < m_count; ++i) SysFreeString(m_items[i]);
    delete[] m_items;
    m_items = nullptr;
    m_count = m_capacity = 0;
  }

  BSTR* m_items = nullptr;
  ULONG m_count = 0;
  ULONG m_capacity = 0;
};
