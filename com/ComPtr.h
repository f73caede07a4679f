#pragma once
// ComPtr<T> holds one counted reference and releases it when it goes.
#include <windows.h>
#include <unknwn.h>

template <class T>
class ComPtr;
template <class U>
HRESULT QueryInto(IUnknown* from, REFIID iid, ComPtr<U>* out);

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(T* p) : m_p(p) {  // NOLINT: implicit, adds a reference
    if (m_p) m_p->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.m_p) {}
  ComPtr(ComPtr&& other) noexcept : m_p(other.Detach()) {}
  ~ComPtr() { Reset(); }
  ComPtr& operator=(const ComPtr& other) {
    ComPtr(other).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    Attach(other.Detach());
    return *this;
  }

  void Reset() {
    T* p = m_p;
    m_p = nullptr;
    if (p) p->Release();
  }
  // Takes over a reference the caller owns.
  void Attach(T* p) {
    if (p == m_p) {
      if (p) p->Release();  // already held: drop the extra reference
      return;
    }
    Reset();
    m_p = p;
  }
  T* Detach() {
    T* p = m_p;
    m_p = nullptr;
    return p;
  }
  // For [out] T** parameters: releases what is held, then lends the slot.
  T** Receive() {
    Reset();
    return &m_p;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

  // QueryInterface into `out`, which may be this very pointer: the answer is
  // had before `out` lets go of what it holds.
  template <class U>
  HRESULT As(REFIID iid, ComPtr<U>* out) const {
    if (!m_p) return E_POINTER;
    return QueryInto(m_p, iid, out);
  }

  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  void Swap(ComPtr& other) {
    T* p = m_p;
    m_p = other.m_p;
    other.m_p = p;
  }

 private:
  T* m_p = nullptr;
};

// QueryInterface of `from` for `iid` into `out`. Only a success hands out a
// reference: whatever a failing query wrote is not ours, so `out` is then
// empty and nothing is released.
template <class U>
HRESULT QueryInto(IUnknown* from, REFIID iid, ComPtr<U>* out) {
  U* answer = nullptr;
  const HRESULT hr = from->QueryInterface(iid, reinterpret_cast<void**>(&answer));
  out->Attach(SUCCEEDED(hr) ? answer : nullptr);
  return hr;
}
