// The owners of a kernel handle, a loaded module, a COM apartment, a
// registration in the global interface table and a class object's
// registration: each gives back what it holds
// exactly once, and only what it holds.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <utility>

#include "com/ComApartment.h"
#include "com/ComGlobalInterface.h"
#include "com/ComPtr.h"
#include "com/ScopedClassRegistration.h"
#include "com/ScopedHandle.h"
#include "com/ScopedModule.h"
#include "tests/support/FakeUnknown.h"

namespace {

// Counts its references from any thread.
class Counted final : public FakeUnknown<IUnknown, IID_IUnknown> {};

bool IsOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != 0;
}

TEST(ScopedHandleTest, ClosesWhatItOwnsOnceAndMoves) {
  HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(raw);
  {
    ScopedHandle first(raw);
    ScopedHandle second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(raw, second.Get());
    second.Reset(raw);  // the same handle again: still owned, not closed
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));
  ScopedHandle invalid(INVALID_HANDLE_VALUE);
  EXPECT_FALSE(invalid) << "INVALID_HANDLE_VALUE is no handle, and is never closed";
  HANDLE kept = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ScopedHandle released(kept);
  EXPECT_EQ(kept, released.Release());
  released.Reset();
  EXPECT_TRUE(IsOpen(kept));
  // Release and the empty Reset left the event open, so a temporary owner takes it over to close
  // it.
  ScopedHandle(kept).Reset();
  EXPECT_FALSE(IsOpen(kept));
}

TEST(ScopedModuleTest, FreesItsOneReference) {
  HMODULE taken = LoadLibraryW(L"oleaut32.dll");  // loaded already: one reference more
  ASSERT_TRUE(taken);
  {
    ScopedModule module(LoadLibraryW(L"oleaut32.dll"));
    EXPECT_TRUE(module);
  }
  // The inner owner gave back only its own reference. The one in `taken` still keeps the module
  // loaded, and GetModuleHandleW adds none.
  EXPECT_TRUE(GetModuleHandleW(L"oleaut32.dll"));
  ScopedModule(taken).Reset();
  ScopedModule none;
  EXPECT_FALSE(none);
}

TEST(ComApartmentTest, LeavesOnlyWhatItEntered) {
  struct Probe {
    // Runs on a thread of its own, which starts outside any apartment, so the first entry gives
    // S_OK. Each step stores its result for the test thread to check after the wait.
    static DWORD WINAPI Main(void* p) {
      HRESULT* results = static_cast<HRESULT*>(p);
      {
        ComApartment sta(COINIT_APARTMENTTHREADED);
        results[0] = sta.Result();
        {
          // A second entry in the same mode answers S_FALSE but still counts and must be left.
          // RPC_E_CHANGED_MODE counts nothing and must not be.
          ComApartment again(COINIT_APARTMENTTHREADED);
          results[1] = again.Result();
          ComApartment other(COINIT_MULTITHREADED);
          results[2] = other.Result();
        }
        // Still in the STA: the nested S_FALSE was left, the refusal never entered.
        APTTYPE type;
        APTTYPEQUALIFIER qualifier;
        // The count went 1, 2, then back to 1. Had `other` left as well, it would be 0 and the
        // thread would no longer be in the STA.
        const bool inSta = CoGetApartmentType(&type, &qualifier) == S_OK &&
                         (type == APTTYPE_STA || type == APTTYPE_MAINSTA);
        results[3] = inSta ? S_OK : E_FAIL;
      }
      APTTYPE type;
      APTTYPEQUALIFIER qualifier;
      results[4] = CoGetApartmentType(&type, &qualifier);
      return 0;
    }
  };
  HRESULT results[5] = {};
  ScopedHandle thread(CreateThread(nullptr, 0, &Probe::Main, results, 0, nullptr));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.Get(), 10000));
  EXPECT_EQ(S_OK, results[0]);
  EXPECT_EQ(S_FALSE, results[1]);
  EXPECT_EQ(RPC_E_CHANGED_MODE, results[2]);
  EXPECT_EQ(S_OK, results[3]);
  EXPECT_EQ(CO_E_NOTINITIALIZED, results[4]) << "the thread left the apartment";
}

TEST(ComGlobalInterfaceTest, HandsAnStaObjectToTheMtaAsAProxyAndRevokesOnce) {
  struct Handover {
    Counted object;
    ComGlobalInterface registration;
    IUnknown* seen = nullptr;
    // Starts as a failure, so S_OK can only come from the other thread's Get.
    HRESULT got = E_FAIL;
    static DWORD WINAPI Mta(void* p) {
      Handover* h = static_cast<Handover*>(p);
      // Declared before `there`, so the proxy is released while the thread is still in its
      // apartment.
      ComApartment mta(COINIT_MULTITHREADED);
      ComPtr<IUnknown> there;
      h->got = h->registration.Get(IID_IUnknown, &there);
      // Kept only to compare addresses: `there` drops its reference on return, so `seen` must not
      // be called through.
      h->seen = there.Get();
      return 0;
    }
  };
  // Declared before `h`, so the registration and the object are destroyed before the apartment is
  // left.
  ComApartment sta(COINIT_APARTMENTTHREADED);
  Handover h;
  EXPECT_FALSE(h.registration.Registered());
  ComPtr<IUnknown> unused;
  EXPECT_EQ(E_UNEXPECTED, h.registration.Get(IID_IUnknown, &unused));
  ASSERT_EQ(S_OK, h.registration.Register(&h.object, IID_IUnknown));
  EXPECT_TRUE(h.registration.Registered());
  EXPECT_GT(h.object.Refs(), 1) << "the table holds a reference";
  ScopedHandle thread(CreateThread(nullptr, 0, &Handover::Mta, &h, 0, nullptr));
  DWORD index = 0;
  HANDLE handles[] = {thread.Get()};
  // The proxy's calls reach the object through this STA, so the wait must dispatch them. A plain
  // WaitForSingleObject could block the other thread until the timeout.
  ASSERT_EQ(S_OK, CoWaitForMultipleHandles(0, 10000, 1, handles, &index));
  EXPECT_EQ(S_OK, h.got);
  EXPECT_NE(static_cast<IUnknown*>(&h.object), h.seen) << "another apartment gets a proxy";
  ComPtr<IUnknown> here;
  ASSERT_EQ(S_OK, h.registration.Get(IID_IUnknown, &here));
  EXPECT_EQ(static_cast<IUnknown*>(&h.object), here.Get()) << "its own apartment gets the object";
  // Drops this test's own reference, which would otherwise show in the final count of 1.
  here.Reset();
  h.registration.Revoke();
  h.registration.Revoke();
  EXPECT_FALSE(h.registration.Registered());
  EXPECT_EQ(1, h.object.Refs()) << "every reference given back, once";
}

TEST(ScopedClassRegistrationTest, RevokesItsRegistrationOnceAndMoves) {
  // {5C0F1E92-7A4B-4C3D-9E21-0B6A8D7F3C14}: a class of this test's own.
  const CLSID kClass = {0x5c0f1e92, 0x7a4b, 0x4c3d, {0x9e, 0x21, 0x0b, 0x6a, 0x8d, 0x7f, 0x3c, 0x14}};
  ComApartment mta(COINIT_MULTITHREADED);
  Counted object;
  {
    ScopedClassRegistration first;
    ASSERT_EQ(S_OK, CoRegisterClassObject(kClass, &object, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                          first.Receive()));
    EXPECT_TRUE(first);
    ScopedClassRegistration second(std::move(first));
    EXPECT_FALSE(first);
    ComPtr<IUnknown> found;
    EXPECT_EQ(S_OK, CoGetClassObject(kClass, CLSCTX_INPROC_SERVER, nullptr, IID_IUnknown, found.ReceiveVoid()));
    EXPECT_EQ(static_cast<IUnknown*>(&object), found.Get());
  }
  ComPtr<IUnknown> after;
  EXPECT_EQ(REGDB_E_CLASSNOTREG,
            CoGetClassObject(kClass, CLSCTX_INPROC_SERVER, nullptr, IID_IUnknown, after.ReceiveVoid()));
  EXPECT_EQ(1, object.Refs()) << "every reference given back, once";
}

}  // namespace
