// The module's class table: the class object made once (under the lock,
// checked twice), cached until shut-down, and the start and stop hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "com/ComClassFactory.h"
#include "com/ComModule.h"
#include "com/ComPtr.h"
#include "kelvane.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/Sweep.h"

namespace {

// An id of the test's own, which leaves CLSID_Kelvane free to stand for a class that the table
// does not hold.
const CLSID kTestClsid = {0x4D8C1F0E, 0x2B7A, 0x4E51, {0x9C, 0x3D, 0x6A, 0x1B, 0x0E, 0x72, 0x55, 0x91}};
const GUID kTestLibid = {0x0F3E5A71, 0x9B2C, 0x4D86, {0xA1, 0x4E, 0x27, 0xC9, 0x8B, 0x10, 0x3D, 0x64}};

// Atomic because the racing threads of one test can reach the creator at the same time.
std::atomic<int> g_classObjectsMade{0};
int g_classObjectsDestroyed = 0;
std::atomic<bool> g_slowCreator{false};
// One entry for each hook call, in order: true for the start, false for the stop.
std::vector<bool> g_hookCalls;

// Fills the table's slot for the instance creator. The tests here stop at the class object and
// never create an instance.
HRESULT WINAPI NoInstances(IUnknown*, REFIID, void**) { return E_NOTIMPL; }

class CProbeFactory : public CComClassFactory {
 public:
  ~CProbeFactory() { ++g_classObjectsDestroyed; }
};

// Counts the class objects it makes; slow on demand, to let racing threads
// meet inside the creation.
HRESULT CountingCreator(ComInstanceCreator creator, REFIID riid, void** ppv) {
  if (g_slowCreator) Sleep(20);
  HRESULT hr = CreateCachedClassObject<CProbeFactory>(creator, riid, ppv);
  // Counts successes only, so a creation that fails part way does not show in the number made.
  if (SUCCEEDED(hr)) ++g_classObjectsMade;
  return hr;
}

void Hook(bool starting) { g_hookCalls.push_back(starting); }

class ClassTableTest : public testing::Test {
 protected:
  void SetUp() override {
    g_classObjectsMade = 0;
    g_classObjectsDestroyed = 0;
    g_slowCreator = false;
    g_hookCalls.clear();
    base_ = g_module.GetLockCount();
  }
  void TearDown() override {
    // Some tests have already called Term, so it must bear a second call. Either way no class
    // object may stay in the table.
    module_.Term();
    EXPECT_EQ(nullptr, entries_[0].classObject.load());
  }
  // The module under test is module_, but class objects take their locks on g_module, so that is
  // the count to watch.
  LONG Locks() const { return g_module.GetLockCount() - base_; }
  HRESULT Get(REFCLSID clsid, REFIID riid, ComPtr<IUnknown>* out) {
    return module_.GetClassObject(clsid, riid, out->ReceiveVoid());
  }

  // Declared before module_ and so destroyed after it: the module works on this very table and
  // stores the cached class object in it.
  ComClassEntry entries_[1] = {
      {&kTestClsid, nullptr, &CountingCreator, &NoInstances, {nullptr}, nullptr, 0, &Hook}};
  CComModule module_;
  LONG base_ = 0;
};

TEST_F(ClassTableTest, InitKeepsTheTableAndCallsTheStartHook) {
  HINSTANCE self = GetModuleHandleW(nullptr);
  EXPECT_EQ(S_OK, module_.Init(entries_, self, &kTestLibid));
  EXPECT_EQ(std::vector<bool>{true}, g_hookCalls);
  EXPECT_EQ(self, module_.GetModuleInstance());
  EXPECT_TRUE(InlineIsEqualGUID(kTestLibid, module_.GetTypeLibId()));
  EXPECT_EQ(0, Locks());
  module_.Term();
  EXPECT_EQ((std::vector<bool>{true, false}), g_hookCalls);
}

TEST_F(ClassTableTest, OneClassObjectCachedUntilShutDown) {
  ASSERT_EQ(S_OK, module_.Init(entries_, nullptr, &kTestLibid));
  ComPtr<IUnknown> first, second;
  EXPECT_EQ(E_POINTER, module_.GetClassObject(kTestClsid, IID_IClassFactory, nullptr));
  void* none = reinterpret_cast<void*>(1);
  // A class that is not in the table is refused without calling a creator, and the output pointer
  // is cleared.
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, module_.GetClassObject(CLSID_Kelvane, IID_IUnknown, &none));
  EXPECT_EQ(nullptr, none);
  EXPECT_EQ(0, g_classObjectsMade);

  ASSERT_EQ(S_OK, Get(kTestClsid, IID_IClassFactory, &first));
  ASSERT_EQ(S_OK, Get(kTestClsid, IID_IClassFactory, &second));
  EXPECT_EQ(0, g_classObjectsDestroyed);
  EXPECT_EQ(first.Get(), second.Get());
  // The pointers can be compared directly because the class object has a single interface entry,
  // which answers for IUnknown and IClassFactory alike.
  EXPECT_EQ(first.Get(), entries_[0].classObject.load());
  EXPECT_EQ(1, g_classObjectsMade);
  EXPECT_EQ(1, Locks());  // the client references, as one lock

  // An interface it does not have: the cached object stays.
  EXPECT_EQ(E_NOINTERFACE, module_.GetClassObject(kTestClsid, IID_IDispatch, &none));
  EXPECT_EQ(nullptr, none);
  // The count goes from 3 (the cache's, first and second) down to 1. The module lock goes back at
  // the step from 2 to 1, while the object itself stays in the table.
  first.Reset();
  second.Reset();
  EXPECT_EQ(0, Locks());
  EXPECT_NE(nullptr, entries_[0].classObject.load());
  EXPECT_EQ(1, g_classObjectsMade);
}

TEST_F(ClassTableTest, AFailedCreationLeavesTheCacheEmptyForTheNextRequest) {
  ASSERT_EQ(S_OK, module_.Init(entries_, nullptr, &kTestLibid));
  ComPtr<IUnknown> factory;
  // The class object, then its root's critical section; the run that sees no
  // failure is the next request, which fills the cache.
  EXPECT_EQ(2, seam::Sweep("class object of the table", [&](seam::Injection& fault) {
    fault.Arm();
    const HRESULT hr = Get(kTestClsid, IID_IClassFactory, &factory);
    // Disarm tells whether the armed failure was hit. It is hit in two runs, at the first and the
    // second allocation; the third run finds nothing left to fail and takes the other branch.
    if (fault.Disarm()) {
      EXPECT_EQ(E_OUTOFMEMORY, hr);
      EXPECT_FALSE(factory);
      EXPECT_EQ(nullptr, entries_[0].classObject.load());
    } else {
      EXPECT_EQ(S_OK, hr);
      EXPECT_TRUE(factory);
      EXPECT_NE(nullptr, entries_[0].classObject.load());
      factory.Reset();
    }
  }));
  EXPECT_EQ(S_OK, Get(kTestClsid, IID_IClassFactory, &factory));
  // The two failed runs count nothing, the third made the object, and the request just above was
  // served from the cache.
  EXPECT_EQ(1, g_classObjectsMade);
}

TEST_F(ClassTableTest, RacingFirstRequestsMakeOneClassObject) {
  ASSERT_EQ(S_OK, module_.Init(entries_, nullptr, &kTestLibid));
  // Without the delay the first thread could fill the cache before the others arrive, and the test
  // would pass without a race.
  g_slowCreator = true;
  constexpr int kThreads = 8;
  // Sized before the threads start, so each thread writes only its own element and nothing is
  // moved under it.
  std::vector<IUnknown*> got(kThreads, nullptr);
  std::vector<HRESULT> results(kThreads, E_FAIL);
  // Holds the threads in a loop until all have been started, so that their requests overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is copied because the loop changes i while the threads run; the rest is shared by
    // reference.
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      results[i] = module_.GetClassObject(kTestClsid, IID_IClassFactory,
                                          reinterpret_cast<void**>(&got[i]));
    });
  }
  go = true;
  // The results may be read only after every thread has ended.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(1, g_classObjectsMade);
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(S_OK, results[i]);
    EXPECT_EQ(got[0], got[i]);
  }
  // Eight client references and the cache's make a count of 9, yet the module is locked only once.
  EXPECT_EQ(1, Locks());
  // Attach takes over the reference without adding one, and the temporary releases it at the end
  // of the statement. After all eight only the cache's is left.
  for (IUnknown* p : got) ComPtr<IUnknown>().Attach(p);  // each thread's reference
  EXPECT_EQ(0, Locks());
}

TEST_F(ClassTableTest, WithoutItsLockTheModuleMakesNoClassObject) {
  seam::FailAt(1);  // the class-table lock
  EXPECT_EQ(E_OUTOFMEMORY, module_.Init(entries_, nullptr, &kTestLibid));
  EXPECT_TRUE(seam::Disarm());
  // The start hook has run although Init failed.
  EXPECT_EQ(std::vector<bool>{true}, g_hookCalls);
  ComPtr<IUnknown> factory;
  // The failed Init must be remembered: a request without the lock is refused, since two threads
  // could otherwise each make a class object.
  EXPECT_EQ(E_OUTOFMEMORY, Get(kTestClsid, IID_IClassFactory, &factory));
  EXPECT_EQ(0, g_classObjectsMade);
}

TEST_F(ClassTableTest, ShutDownReleasesTheClassObjectEvenWithoutClients) {
  ASSERT_EQ(S_OK, module_.Init(entries_, nullptr, &kTestLibid));
  ComPtr<IUnknown> factory;
  // Asks for IUnknown this time; the object is cached whichever interface the first request names.
  ASSERT_EQ(S_OK, Get(kTestClsid, IID_IUnknown, &factory));
  factory.Reset();
  EXPECT_EQ(0, g_classObjectsDestroyed);
  // The cache's reference is the last one: Term destroys the object, and
  // nothing takes or gives back a module lock on the way.
  module_.Term();
  EXPECT_EQ(1, g_classObjectsDestroyed);
  EXPECT_EQ(nullptr, entries_[0].classObject.load());
  EXPECT_EQ((std::vector<bool>{true, false}), g_hookCalls);
  EXPECT_EQ(0, Locks());
}

// Class-object creators that answer a success code other than S_OK.
IUnknown* g_written = nullptr;
HRESULT SFalseWithNothing(ComInstanceCreator, REFIID, void** ppv) {
  *ppv = nullptr;
  // S_FALSE passes a SUCCEEDED test, so the module has to compare with S_OK itself to turn this
  // answer down.
  return S_FALSE;
}
HRESULT SFalseWithAPointer(ComInstanceCreator, REFIID, void** ppv) {
  *ppv = g_written;  // no reference given: not ours to keep or release
  return S_FALSE;
}
HRESULT SOkWithNothing(ComInstanceCreator, REFIID, void** ppv) {
  *ppv = nullptr;
  return S_OK;
}

// Counts every call made on it and never deletes itself, so it can live on the stack and show
// whether the module touched a pointer it was not given.
class Uncounted : public IUnknown {
 public:
  STDMETHOD(QueryInterface)(REFIID, void** ppv) override {
    ++calls;
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++calls; }
  STDMETHOD_(ULONG, Release)() override { return ++calls; }
  int calls = 0;
};

TEST_F(ClassTableTest, OnlySOkWithAnObjectFillsTheCache) {
  Uncounted written;
  g_written = &written;
  const struct {
    const char* what;
    ComClassObjectCreator creator;
    HRESULT expected;
  } creators[] = {
      {"S_FALSE and no object", &SFalseWithNothing, E_UNEXPECTED},
      {"S_FALSE and a pointer", &SFalseWithAPointer, E_UNEXPECTED},
      {"S_OK and no object", &SOkWithNothing, E_UNEXPECTED},
  };
  for (const auto& c : creators) {
    SCOPED_TRACE(c.what);
    entries_[0].createClassObject = c.creator;
    // Each round runs from Init to Term with another creator in the same table entry.
    ASSERT_EQ(S_OK, module_.Init(entries_, nullptr, &kTestLibid));
    ComPtr<IUnknown> got;
    // Neither success code may reach the caller along with a null pointer; each of these answers
    // becomes a failure.
    EXPECT_EQ(c.expected, Get(kTestClsid, IID_IClassFactory, &got));
    EXPECT_FALSE(got);
    EXPECT_EQ(nullptr, entries_[0].classObject.load());  // asked for again next time
    EXPECT_EQ(0, Locks());
    module_.Term();
  }
  // The pointer that came with S_FALSE was never queried, referenced or released, not even by
  // Term.
  EXPECT_EQ(0, written.calls);
}

}  // namespace
