#pragma once
// A fixture holding one helper object for the test: `Object` is a
// CComObject<...> with CreateInstance. At the end every string the test made
// through the seam must be gone again.
#include <gtest/gtest.h>

#include <string>

#include "com/ScopedBstr.h"
#include "tests/support/AllocSeam.h"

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
  std::wstring Trace() {
    ScopedBstr text;
    EXPECT_EQ(S_OK, object_->GetLastErrorInfo(text.Receive()));
    return text ? std::wstring(text.Get(), text.Length()) : L"<null>";
  }

  long live_ = 0;
  Object* object_ = nullptr;
};
