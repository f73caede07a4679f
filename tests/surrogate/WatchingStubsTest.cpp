// The surrogate's proxy/stub factory of its own: Kelvane's interfaces are
// routed to it in this process only, each stub and proxy is made by the
// factory that was registered before (asked per stub, never held), each
// call on a stub reaches the wrapped stub, and without memory for the
// wrapper no stub is handed out. The factory registered before is a fake
// that records every call.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include "com/ComApartment.h"
#include "com/ComPtr.h"
#include "com/ScopedClassRegistration.h"
#include "kelvane.h"
#include "surrogate/ClientProcesses.h"
#include "surrogate/WatchingStubs.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/FakeUnknown.h"

namespace {

// {3E7A1C55-90B2-4F6D-8C11-5A2B9E04D7C3}: the class that stands for the proxy/stub DLL.
const CLSID kRegisteredFactory = {0x3e7a1c55, 0x90b2, 0x4f6d, {0x8c, 0x11, 0x5a, 0x2b, 0x9e, 0x04, 0xd7, 0xc3}};

class FakeStub final : public FakeUnknown<IRpcStubBuffer, IID_IRpcStubBuffer> {
 public:
  STDMETHOD(Connect)(IUnknown* server) override {
    ++connects;
    connected = server;
    return S_OK;
  }
  STDMETHOD_(void, Disconnect)() override { ++disconnects; }
  STDMETHOD(Invoke)(RPCOLEMESSAGE* message, IRpcChannelBuffer* channel) override {
    ++invokes;
    invokedWith = message;
    invokedOn = channel;
    return S_FALSE;  // told apart from a wrapper's own answer
  }
  STDMETHOD_(IRpcStubBuffer*, IsIIDSupported)(REFIID) override { return nullptr; }
  STDMETHOD_(ULONG, CountRefs)() override { return 7; }
  STDMETHOD(DebugServerQueryInterface)(void** ppv) override {
    *ppv = nullptr;
    return E_NOTIMPL;
  }
  STDMETHOD_(void, DebugServerRelease)(void*) override {}

  int connects = 0, disconnects = 0, invokes = 0;
  IUnknown* connected = nullptr;
  RPCOLEMESSAGE* invokedWith = nullptr;
  IRpcChannelBuffer* invokedOn = nullptr;
};

class FakeFactory final : public FakeUnknown<IPSFactoryBuffer, IID_IPSFactoryBuffer> {
 public:
  STDMETHOD(CreateProxy)(IUnknown* outer, REFIID iid, IRpcProxyBuffer** proxy, void** ppv) override {
    ++proxies;
    proxyOuter = outer;
    proxyIid = iid;
    *proxy = nullptr;
    *ppv = nullptr;
    return E_NOTIMPL;  // what it answers reaches the caller
  }
  STDMETHOD(CreateStub)(REFIID iid, IUnknown* server, IRpcStubBuffer** out) override {
    ++stubs;
    stubIid = iid;
    stubServer = server;
    stub.AddRef();
    *out = &stub;
    return S_OK;
  }

  FakeStub stub;
  int proxies = 0, stubs = 0;
  IUnknown* proxyOuter = nullptr;
  IID proxyIid = {}, stubIid = {};
  IUnknown* stubServer = nullptr;
};

class WatchingStubsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, apartment_.Result());
    // As kelvaneps.dll's registration would: the interfaces' factory.
    ASSERT_EQ(S_OK, CoRegisterClassObject(kRegisteredFactory, static_cast<IPSFactoryBuffer*>(&real_),
                                          CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, realRegistration_.Receive()));
    for (const IID* iid : {&IID_IKelvane, &IID_IEnumTypeNames, &IID_ITavCallback}) {
      ASSERT_EQ(S_OK, CoRegisterPSClsid(*iid, kRegisteredFactory));
    }
    ASSERT_EQ(S_OK, watching_.Install(routing_.Receive()));
    ASSERT_TRUE(routing_);
    CLSID routed = {};
    ASSERT_EQ(S_OK, CoGetPSClsid(IID_IKelvane, &routed));
    ASSERT_EQ(S_OK, CoGetClassObject(routed, CLSCTX_INPROC_SERVER, nullptr, IID_IPSFactoryBuffer,
                                     factory_.ReceiveVoid()));
    realRefs_ = real_.Refs();
  }

  ComApartment apartment_{COINIT_MULTITHREADED};
  FakeFactory real_;
  ScopedClassRegistration realRegistration_;
  ClientProcesses clients_;
  WatchingStubFactory watching_{clients_};
  ScopedClassRegistration routing_;
  ComPtr<IPSFactoryBuffer> factory_;  // the routed interfaces' factory, as COM finds it
  LONG realRefs_ = 0;
};

TEST_F(WatchingStubsTest, KelvanesInterfacesAreRoutedToTheSurrogatesOwnFactory) {
  EXPECT_NE(static_cast<IPSFactoryBuffer*>(&real_), factory_.Get());
  CLSID routed = {};
  for (const IID* iid : {&IID_IKelvane, &IID_IEnumTypeNames, &IID_ITavCallback}) {
    ASSERT_EQ(S_OK, CoGetPSClsid(*iid, &routed));
    EXPECT_FALSE(InlineIsEqualGUID(routed, kRegisteredFactory));
  }
  // Another component's interface keeps its own factory.
  const CLSID kDispatchFactory = {0x00020420, 0, 0, {0xc0, 0, 0, 0, 0, 0, 0, 0x46}};
  ASSERT_EQ(S_OK, CoGetPSClsid(IID_IDispatch, &routed));
  EXPECT_TRUE(InlineIsEqualGUID(kDispatchFactory, routed));
}

TEST_F(WatchingStubsTest, EachStubIsTheRegisteredFactorysWrappedAndEveryCallReachesIt) {
  IUnknown* server = reinterpret_cast<IUnknown*>(&real_);  // any pointer: it is only passed on
  ComPtr<IRpcStubBuffer> stub;
  ASSERT_EQ(S_OK, factory_->CreateStub(IID_IKelvane, server, stub.Receive()));
  ASSERT_TRUE(stub);
  EXPECT_NE(static_cast<IRpcStubBuffer*>(&real_.stub), stub.Get()) << "a wrapper";
  EXPECT_EQ(1, real_.stubs);
  EXPECT_TRUE(InlineIsEqualGUID(IID_IKelvane, real_.stubIid));
  EXPECT_EQ(server, real_.stubServer);
  EXPECT_EQ(realRefs_, real_.Refs()) << "the registered factory is not held";
  EXPECT_EQ(2, real_.stub.Refs()) << "the wrapper holds the stub it wraps";

  RPCOLEMESSAGE message = {};
  IRpcChannelBuffer* channel = reinterpret_cast<IRpcChannelBuffer*>(&message);  // passed on only
  // Outside any call from another process: passed on, and nobody is watched.
  EXPECT_EQ(S_FALSE, stub->Invoke(&message, channel));
  EXPECT_EQ(1, real_.stub.invokes);
  EXPECT_EQ(&message, real_.stub.invokedWith);
  EXPECT_EQ(channel, real_.stub.invokedOn);
  EXPECT_FALSE(clients_.AnyAlive()) << "a call from no other process watches nobody";

  EXPECT_EQ(S_OK, stub->Connect(server));
  EXPECT_EQ(server, real_.stub.connected);
  stub->Disconnect();
  EXPECT_EQ(1, real_.stub.disconnects);
  EXPECT_EQ(7u, stub->CountRefs());

  IRpcStubBuffer* same = stub->IsIIDSupported(IID_IKelvane);
  EXPECT_EQ(stub.Get(), same) << "its own interface's stub is the wrapper, never the wrapped one";
  if (same) same->Release();
  EXPECT_EQ(nullptr, stub->IsIIDSupported(IID_IEnumTypeNames));

  stub.Reset();
  EXPECT_EQ(1, real_.stub.Refs()) << "the wrapper's last release lets go of the wrapped stub";
}

TEST_F(WatchingStubsTest, ProxiesAreTheRegisteredFactorysUnchanged) {
  IUnknown* outer = reinterpret_cast<IUnknown*>(&real_);
  ComPtr<IRpcProxyBuffer> proxy;
  void* pv = &proxy;
  EXPECT_EQ(E_NOTIMPL, factory_->CreateProxy(outer, IID_ITavCallback, proxy.Receive(), &pv));
  EXPECT_EQ(1, real_.proxies);
  EXPECT_EQ(outer, real_.proxyOuter);
  EXPECT_TRUE(InlineIsEqualGUID(IID_ITavCallback, real_.proxyIid));
  EXPECT_EQ(realRefs_, real_.Refs());
}

TEST_F(WatchingStubsTest, AnInterfaceNotRoutedHereGetsNoStub) {
  ComPtr<IRpcStubBuffer> stub;
  EXPECT_EQ(E_NOINTERFACE, factory_->CreateStub(IID_IDispatch, nullptr, stub.Receive()));
  EXPECT_FALSE(stub);
  EXPECT_EQ(0, real_.stubs);
}

TEST_F(WatchingStubsTest, WithoutMemoryForTheWrapperNoStubIsHandedOut) {
  ComPtr<IRpcStubBuffer> stub;
  {
    seam::ScopedFailure fail(1);
    EXPECT_EQ(E_OUTOFMEMORY, factory_->CreateStub(IID_IKelvane, nullptr, stub.Receive()));
    EXPECT_TRUE(seam::Disarm()) << "the wrapper was the one allocation";
  }
  EXPECT_FALSE(stub);
  EXPECT_EQ(1, real_.stubs);
  EXPECT_EQ(1, real_.stub.Refs()) << "the stub made for it was let go";
  EXPECT_EQ(realRefs_, real_.Refs());
}

// The class object's own caller list is stricter: a call whose caller
// cannot be told keeps the surrogate for good, as it might be a client.
TEST(ClientProcessesTest, OnlyTheClassObjectsUnknownCallersKeepTheSurrogate) {
  ClientProcesses stubCalls;
  stubCalls.NoteCaller();
  EXPECT_FALSE(stubCalls.AnyAlive());
  ClientProcesses classObjectCalls;
  classObjectCalls.AddCaller();
  EXPECT_TRUE(classObjectCalls.AnyAlive());
}

}  // namespace
