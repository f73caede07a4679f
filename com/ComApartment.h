#pragma once
// The calling thread's membership of a COM apartment for a scope: entered by
// the constructor, left by the destructor only if entering succeeded (also
// with S_FALSE, when the thread was in that kind of apartment already).
#include <windows.h>
#include <objbase.h>

class ComApartment {
 public:
  explicit ComApartment(DWORD model) : m_result(CoInitializeEx(nullptr, model)) {}
  ~ComApartment() {
    if (SUCCEEDED(m_result) && !m_stay) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  // S_OK, S_FALSE, or the failure (RPC_E_CHANGED_MODE: the thread is in the
  // other kind of apartment, which it stays in).
  HRESULT Result() const { return m_result; }

  // Stays in the apartment for the rest of the thread's life: for a process
  // about to end whose leaving would make calls it must not wait for.
  void StayToTheEnd() { m_stay = true; }

 private:
  HRESULT m_result;
  bool m_stay = false;
};
