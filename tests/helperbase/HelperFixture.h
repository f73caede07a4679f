#pragma once
// A fixture holding one helper object for the test: `Object` is a
// CComObject<...> with CreateInstance. At the end every string the test made
// through the seam must be gone again.
#include <gtest/gtest.h>

#include <string>

#include "kelvane.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/TraceReader.h"

template <class Object>
class HelperFixture : public testing::Test {
 protected:
  void SetUp() override {
    live_ = seam::LiveBstrs();
    ASSERT_EQ(S_OK, Object::CreateInstance(&object_));
    object_->AddRef();
  }
  void TearDown() override {
    object_->Release();
    EXPECT_EQ(live_, seam::LiveBstrs());
  }
  // The trace as a client reads it, every code unit; L"<null>" for none.
  std::wstring Trace() { return TraceText(static_cast<ITavHelperBase*>(object_)); }

  long live_ = 0;
  Object* object_ = nullptr;
};
