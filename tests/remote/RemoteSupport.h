#pragma once
// What the tests across apartments and processes share: the registered
// component made through COM, a thread in an apartment of its own that runs
// one piece of work, and an interface handed to it through a stream.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <functional>
#include <utility>

#include "com/ComApartment.h"
#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "com/ScopedHandle.h"
#include "kelvane.h"
#include "tests/support/ApartmentThread.h"

// A wait that gives up; nothing in these tests may hang.
constexpr DWORD kWaitMs = 15000;

// Right after a surrogate has ended, Wine may still hand out its class
// object, and the creation fails with RPC_S_SERVER_UNAVAILABLE; a later one
// starts a new surrogate.
inline ComPtr<IKelvane> CreateKelvane(DWORD context = CLSCTX_INPROC_SERVER) {
  ComPtr<IKelvane> kelvane;
  HRESULT hr = E_FAIL;
  for (int attempt = 0; attempt < 20; ++attempt) {
    hr = CoCreateInstance(CLSID_Kelvane, nullptr, context, IID_IKelvane, kelvane.ReceiveVoid());
    if (hr != HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)) break;
    Sleep(250);
  }
  EXPECT_EQ(S_OK, hr);
  return kelvane;
}

// A Kelvane object of `context` initialised for the demo's domain Axes, or
// null (with a test failure) when it cannot be made or initialised.
inline ComPtr<IKelvane> AxesKelvane(DWORD context = CLSCTX_INPROC_SERVER) {
  ComPtr<IKelvane> kelvane = CreateKelvane(context);
  if (!kelvane) return kelvane;
  ScopedBstr url;
  const HRESULT hr = url.Assign(L"/demo/CONFIG/Axes") ? kelvane->Init(url.Get()) : E_OUTOFMEMORY;
  EXPECT_EQ(S_OK, hr);
  return SUCCEEDED(hr) ? kelvane : ComPtr<IKelvane>();
}

// An interface marshaled for another apartment of this process, unmarshaled
// there once.
template <class T>
class HandedOver {
 public:
  HandedOver(T* object, REFIID iid) : m_iid(iid) {
    EXPECT_EQ(S_OK, CoMarshalInterThreadInterfaceInStream(iid, object, m_stream.Receive()));
  }
  ComPtr<T> Take() {
    ComPtr<T> out;
    EXPECT_EQ(S_OK, CoGetInterfaceAndReleaseStream(m_stream.Detach(), m_iid, out.ReceiveVoid()));
    return out;
  }

 private:
  REFIID m_iid;
  ComPtr<IStream> m_stream;
};

// Runs `work` with `kelvane` as a thread in an apartment of the given kind
// sees it: handed over through a stream, so a proxy where the apartments
// differ.
inline void RunHandedOver(IKelvane* kelvane, DWORD model, std::function<void(IKelvane*)> work) {
  HandedOver<IKelvane> handed(kelvane, IID_IKelvane);
  RunInApartment(model, [&] {
    ComPtr<IKelvane> remote = handed.Take();
    ASSERT_TRUE(remote);
    work(remote.Get());
  });
}
