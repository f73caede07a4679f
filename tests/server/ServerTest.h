#pragma once
// A test against a freshly loaded kelvane.dll; it must leave nothing behind
// that keeps the module in use.
#include <gtest/gtest.h>

#include "com/ComPtr.h"
#include "kelvane.h"
#include "tests/server/LoadedServer.h"

class ServerTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Loaded()) << "cannot load the built kelvane.dll"; }
  void TearDown() override {
    if (server_.Loaded()) {
      EXPECT_EQ(S_OK, server_.CanUnloadNow()) << "the module is still in use";
    }
  }

  ComPtr<IClassFactory> Factory() {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(S_OK, server_.GetFactory(factory.Receive()));
    return factory;
  }
  // A standalone object through the class object, asked for `riid`.
  template <class T>
  ComPtr<T> Create(REFIID riid) {
    ComPtr<T> object;
    EXPECT_EQ(S_OK, Factory()->CreateInstance(nullptr, riid, object.ReceiveVoid()));
    return object;
  }

  LoadedServer server_;
};

// An outer object that decides every QueryInterface itself and counts its
// references and the queries that reach it.
class TestOuter : public IUnknown {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    ++queries;
    *ppv = nullptr;
    if (InlineIsEqualGUID(iid, IID_IUnknown)) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    if (InlineIsEqualGUID(iid, IID_ITavHelperBase) && answerHelperBase) {
      *ppv = answerHelperBase;
      answerHelperBase->AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override { return --refs; }

  int queries = 0;
  ULONG refs = 1;
  IUnknown* answerHelperBase = nullptr;  // what it answers for ITavHelperBase
};
