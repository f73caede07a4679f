#pragma once
// An IEnumTypeNames that hands out "n0", "n1", ... and fails where a test
// says: the RemNext call that would pass name `failAt`, or Sort, or Filter.
// On a test's stack it is never freed (the client under test keeps no
// reference); made by New, it lives until its last reference goes.
#include <windows.h>

#include <string>

#include "kelvane.h"
#include "tests/support/FakeUnknown.h"

class FakeNames : public FakeUnknown<IEnumTypeNames, IID_IEnumTypeNames> {
 public:
  explicit FakeNames(unsigned long total) : m_total(total) {}
  static FakeNames* New(unsigned long total) { return new OnHeap<FakeNames>(total); }

  unsigned long failAt = ~0ul;    // RemNext fails instead of handing out this name
  HRESULT remNextFailure = E_OUTOFMEMORY;
  bool overfetch = false;         // RemNext claims one name more than it was asked for
  HRESULT sortResult = S_OK;
  HRESULT filterResult = S_OK;
  long remNextCalls = 0;
  int sortedWith = 0;
  int filteredWith = 0;

  static std::wstring Name(unsigned long i) { return L"n" + std::to_wstring(i); }

  STDMETHODIMP RemNext(unsigned long cElems, BSTR* prgElems, unsigned long* pcFetched) override {
    ++remNextCalls;
    *pcFetched = 0;
    if (overfetch) {
      *pcFetched = cElems + 1;
      return S_OK;
    }
    unsigned long given = 0;
    while (given < cElems && m_next < m_total) {
      if (m_next == failAt) {
        for (unsigned long i = 0; i < given; ++i) SysFreeString(prgElems[i]);
        return remNextFailure;
      }
      prgElems[given++] = SysAllocString(Name(m_next++).c_str());
    }
    *pcFetched = given;
    return given == cElems ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(unsigned long) override { return E_NOTIMPL; }
  STDMETHODIMP Reset() override { return E_NOTIMPL; }
  STDMETHODIMP Clone(IEnumTypeNames**) override { return E_NOTIMPL; }
  STDMETHODIMP Sort(int mode) override {
    sortedWith = mode;
    return sortResult;
  }
  STDMETHODIMP Filter(int mode) override {
    filteredWith = mode;
    return filterResult;
  }
  STDMETHODIMP UnFilter() override { return E_NOTIMPL; }

 private:
  unsigned long m_total;
  unsigned long m_next = 0;
};
