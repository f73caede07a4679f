#pragma once
// TavEnumImpl: the storage of an enumerator over an array of elements and
// the methods of its interface: paging (Next, Skip, Reset), Clone, and the
// Sort and Filter that reorder the array and restrict what Next hands out.
// Callers serialise their calls on one enumerator: nothing here is locked.
#include <windows.h>
#include <unknwn.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "com/ComObject.h"
#include "com/ComObjectRoot.h"
#include "com/ComPtr.h"
#include "enumerator/MergeExchangeSort.h"
#include "enumerator/SourceRelease.h"

template <class Base, const IID* piid, class T, class CopyPolicy, class SortPolicy,
          class FilterPolicy, class ThreadModel>
class TavEnum;

// Bits of the ownership mode given to InitItems.
constexpr DWORD kTavEnumMadeCopies = 1;  // the elements are the enumerator's own copies
constexpr DWORD kTavEnumOwnsItems = 2;   // the enumerator frees the elements and the array
// The two modes in use: take over the caller's array, or copy it.
constexpr DWORD kTavEnumTakeOwnership = kTavEnumOwnsItems;
constexpr DWORD kTavEnumCopy = kTavEnumMadeCopies | kTavEnumOwnsItems;

template <class Base, const IID* piid, class T, class CopyPolicy, class SortPolicy,
          class FilterPolicy>
class TavEnumImpl : public Base {
 public:
  // Called once on a new object, before it is handed out. With
  // kTavEnumCopy the elements are copied into an array of the enumerator's
  // own; with any other mode the caller's array becomes the storage (and
  // with kTavEnumOwnsItems the enumerator's to free), which cannot fail.
  HRESULT InitItems(T* first, T* last, IUnknown* keepAlive, DWORD ownership) {
    if (ownership == kTavEnumCopy) {
      const size_t count = static_cast<size_t>(last - first);
      if (count > UINT32_MAX / sizeof(T)) return E_OUTOFMEMORY;
      T* copies = new (std::nothrow) T[count];
      if (!copies) return E_OUTOFMEMORY;
      for (size_t i = 0; i < count; ++i) {
        CopyPolicy::init(&copies[i]);
        const HRESULT hr = CopyPolicy::copy(&copies[i], &first[i]);
        if (FAILED(hr)) {
          for (size_t made = 0; made < i; ++made) CopyPolicy::destroy(&copies[made]);
          delete[] copies;
          m_first = m_afterLast = m_next = nullptr;
          return hr;
        }
      }
      m_first = copies;
      m_afterLast = copies + count;
    } else {
      m_first = first;
      m_afterLast = last;
    }
    if (keepAlive != m_keepAlive.Get()) m_keepAlive = keepAlive;
    m_next = m_first;
    m_ownership = ownership;
    return S_OK;
  }

  STDMETHOD(RemNext)(ULONG cElems, T* prgElems, ULONG* pcFetched) override {
    if (!prgElems) return E_POINTER;
    if (cElems != 1 && !pcFetched) return E_POINTER;
    if (!m_first || !m_afterLast || !m_next) return E_FAIL;

    ULONG fetched = 0;
    size_t remaining = static_cast<size_t>(m_afterLast - m_next);
    while (fetched < cElems && remaining > 0) {
      --remaining;
      if (m_filterOn && !FilterPolicy::Passes(*m_next, m_filterMode)) {
        ++m_next;
        continue;
      }
      CopyPolicy::init(&prgElems[fetched]);
      const HRESULT hr = CopyPolicy::copy(&prgElems[fetched], m_next);
      if (FAILED(hr)) {
        // The caller gets nothing from a failed call: no copy, and no slot
        // left pointing at a freed one.
        for (ULONG i = 0; i < fetched; ++i) {
          CopyPolicy::destroy(&prgElems[i]);
          CopyPolicy::init(&prgElems[i]);
        }
        if (pcFetched) *pcFetched = 0;
        return hr;  // the position stays at the element that failed
      }
      ++fetched;
      ++m_next;
    }
    if (pcFetched) *pcFetched = fetched;
    return fetched < cElems ? S_FALSE : S_OK;
  }

  // Counts stored elements: the filter makes no difference.
  STDMETHOD(Skip)(ULONG cElems) override {
    if (cElems <= static_cast<size_t>(m_afterLast - m_next)) {
      m_next += cElems;
      return S_OK;
    }
    m_next = m_afterLast;
    return S_FALSE;
  }

  STDMETHOD(Reset)() override {
    m_next = m_first;
    return S_OK;
  }

  // The clone copies every element, whatever the filter lets through, and
  // starts at the source's position with no filter.
  STDMETHOD(Clone)(Base** ppenum) override {
    typedef CComObject<
        TavEnum<Base, piid, T, CopyPolicy, SortPolicy, FilterPolicy, CComMultiThreadModel>>
        CloneClass;
    if (!ppenum) return E_POINTER;
    *ppenum = nullptr;
    CloneClass* clone = nullptr;
    HRESULT hr = CloneClass::CreateInstance(&clone);
    if (hr != S_OK || !clone) return hr != S_OK ? CreationFailure(hr) : E_UNEXPECTED;

    // The clone keeps alive what its elements were copied from: this
    // enumerator when it holds copies of its own, otherwise whatever this
    // one keeps alive. The reference taken here lasts for the call.
    ComPtr<IUnknown> keepAlive((m_ownership & kTavEnumMadeCopies)
                                   ? static_cast<IUnknown*>(static_cast<Base*>(this))
                                   : m_keepAlive.Get());
    TavEnumImpl* target = clone;
    hr = target->InitItems(m_first, m_afterLast, keepAlive.Get(), kTavEnumCopy);
    if (hr == S_OK) {
      target->m_next = target->m_first + (m_next - m_first);
      hr = clone->QueryInterface(*piid, reinterpret_cast<void**>(ppenum));
    }
    if (hr != S_OK) {
      delete clone;  // never handed out: destroyed directly, with what it holds
      *ppenum = nullptr;
      return CreationFailure(hr);
    }
    return S_OK;
  }

  // Reorders every stored element in place; the position keeps its index.
  // The policy picks the mode's exchange test once, and the network is
  // compiled for each test, so no step pays for the choice.
  STDMETHOD(Sort)(int mode) override {
    SortPolicy::WithExchangeTest(mode, [this](auto mustExchange) {
      MergeExchangeSort(m_first, Count(), mustExchange);
    });
    return S_OK;
  }

  // Only Next looks at the filter.
  STDMETHOD(Filter)(int mode) override {
    m_filterMode = mode;
    m_filterOn = 1;
    return S_OK;
  }
  STDMETHOD(UnFilter)() override {
    m_filterOn = 0;
    return S_OK;
  }

  // The elements and the array go first; m_keepAlive is released after
  // them, flat however long a chain of clones it ends.
  virtual ~TavEnumImpl() {
    if (m_ownership & kTavEnumOwnsItems) {
      for (T* p = m_first; p != m_afterLast; ++p) CopyPolicy::destroy(p);
      delete[] m_first;
    }
    ReleaseSource(m_keepAlive.Detach());
  }

 protected:
  TavEnumImpl() = default;
  TavEnumImpl(const TavEnumImpl&) = delete;
  TavEnumImpl& operator=(const TavEnumImpl&) = delete;

  size_t Count() const { return static_cast<size_t>(m_afterLast - m_first); }

  ComPtr<IUnknown> m_keepAlive;  // held for as long as the enumerator lives
  T* m_first = nullptr;          // null until InitItems succeeds
  T* m_afterLast = nullptr;
  T* m_next = nullptr;  // the next element Next examines
  DWORD m_ownership = 0;
  LONG m_filterMode = 0;
  LONG m_filterOn = 0;
};
