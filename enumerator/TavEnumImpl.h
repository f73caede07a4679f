#pragma once
// TavEnumImpl: the storage of an enumerator over an array of elements and
// the methods of its interface: paging (Next, Skip, Reset), Clone, and the
// Sort and Filter that reorder the array and restrict what Next hands out.
// Callers serialise their calls on one enumerator: nothing here is locked.
#include <windows.h>
#include <unknwn.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "com/ComObject.h"
#include "com/ComObjectRoot.h"
#include "com/ComPtr.h"
#include "com/HandOut.h"
#include "com/ReturnIfFailed.h"
#include "enumerator/MergeExchangeSort.h"
#include "enumerator/SourceRelease.h"

template <class Base, const IID* piid, class T, class CopyPolicy, class SortPolicy,
          class FilterPolicy, class ThreadModel>
class TavEnum;

// Bits of what an enumerator holds.
constexpr DWORD kTavEnumMadeCopies = 1;  // the elements are the enumerator's own copies
constexpr DWORD kTavEnumOwnsItems = 2;   // the enumerator frees the elements and the array
constexpr DWORD kTavEnumOwnsStorage = 4; // the elements live in one block, freed whole

template <class Base, const IID* piid, class T, class CopyPolicy, class SortPolicy,
          class FilterPolicy>
class TavEnumImpl : public Base {
 public:
  // One of these two is called once on a new object, before it is handed
  // out; `keepAlive` (may be null) is held for as long as the object lives.
  //
  // Takes the caller's array, allocated with new[], and its elements over:
  // they become the storage, the enumerator's to free. Nothing is allocated,
  // so nothing can fail.
  void AdoptItems(T* first, T* last, IUnknown* keepAlive) {
    m_first = first;
    m_afterLast = last;
    Start(keepAlive, kTavEnumOwnsItems);
  }
  // Takes the caller's array (new[]) over, and `storage` (new[]), one block
  // that holds every element's data (com/BstrBlock.h): the block is freed
  // whole, the elements never one by one. Nothing can fail.
  void AdoptItemsIn(T* first, T* last, unsigned char* storage, IUnknown* keepAlive) {
    AdoptItems(first, last, keepAlive);
    m_storage = storage;
    m_ownership |= kTavEnumOwnsStorage;
  }
  // Copies the elements into an array of the enumerator's own. On a failure
  // nothing is kept and the object has no storage.
  [[nodiscard]] HRESULT CopyItems(const T* first, const T* last, IUnknown* keepAlive) {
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
    Start(keepAlive, kTavEnumMadeCopies | kTavEnumOwnsItems);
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
    std::unique_ptr<CloneClass> clone;  // destroyed directly, with what it holds, until handed out
    RETURN_IF_FAILED(MakeUnhanded(&clone));

    // The clone keeps alive what its elements were copied from: this
    // enumerator when it holds copies of its own, otherwise whatever this
    // one keeps alive. The reference taken here lasts for the call.
    ComPtr<IUnknown> keepAlive((m_ownership & kTavEnumMadeCopies)
                                   ? static_cast<IUnknown*>(static_cast<Base*>(this))
                                   : m_keepAlive.Get());
    TavEnumImpl* target = clone.get();
    HRESULT hr = target->CopyItems(m_first, m_afterLast, keepAlive.Get());
    if (hr != S_OK) return CreationFailure(hr);
    target->m_next = target->m_first + (m_next - m_first);
    hr = HandOut(&clone, *piid, reinterpret_cast<void**>(ppenum));
    return hr == S_OK ? S_OK : CreationFailure(hr);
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
    if (m_ownership & kTavEnumOwnsStorage) {
      delete[] m_storage;
    } else if (m_ownership & kTavEnumOwnsItems) {
      for (T* p = m_first; p != m_afterLast; ++p) CopyPolicy::destroy(p);
    }
    if (m_ownership & kTavEnumOwnsItems) delete[] m_first;
    ReleaseSource(m_keepAlive.Detach());
  }

 protected:
  TavEnumImpl() = default;
  TavEnumImpl(const TavEnumImpl&) = delete;
  TavEnumImpl& operator=(const TavEnumImpl&) = delete;

  size_t Count() const { return static_cast<size_t>(m_afterLast - m_first); }
  void Start(IUnknown* keepAlive, DWORD ownership) {
    if (keepAlive != m_keepAlive.Get()) m_keepAlive = keepAlive;
    m_next = m_first;
    m_ownership = ownership;
  }

  ComPtr<IUnknown> m_keepAlive;  // held for as long as the enumerator lives
  T* m_first = nullptr;          // null until the items are given
  T* m_afterLast = nullptr;
  T* m_next = nullptr;  // the next element Next examines
  DWORD m_ownership = 0;
  unsigned char* m_storage = nullptr;  // the elements' one block, when they have one
  LONG m_filterMode = 0;
  LONG m_filterOn = 0;
};
