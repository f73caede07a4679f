#pragma once
// A test against a freshly loaded kelvane.dll; it must leave nothing behind
// that keeps the module in use.
#include <gtest/gtest.h>

#include "com/ComPtr.h"
#include "kelvane.h"
#include "tests/server/LoadedServer.h"
#include "tests/support/CountingOuter.h"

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
