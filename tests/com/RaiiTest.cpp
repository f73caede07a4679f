// The owning types: each string and reference released exactly once.
#include <gtest/gtest.h>

#include <utility>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "com/ScopedVariant.h"
#include "tests/support/AllocSeam.h"

namespace {

class Counted : public IUnknown {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    *ppv = nullptr;
    if (!InlineIsEqualGUID(iid, IID_IUnknown)) return E_NOINTERFACE;
    *ppv = this;
    AddRef();
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override { return --refs; }
  ULONG refs = 1;
};

TEST(ScopedBstrTest, OwnsOneString) {
  const long live = seam::LiveBstrs();
  {
    ScopedBstr a;
    EXPECT_FALSE(a);
    ASSERT_TRUE(a.Assign(L"abc"));
    EXPECT_EQ(3u, a.Length());
    EXPECT_EQ(live + 1, seam::LiveBstrs());
    ScopedBstr b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_STREQ(L"abc", b.Get());
    *b.Receive() = SysAllocString(L"out");  // Receive frees what was held
    EXPECT_EQ(live + 1, seam::LiveBstrs());
    BSTR released = b.Release();
    EXPECT_FALSE(b);
    b.Reset(released);
    b.Reset(released);  // the same string again: still owned once
    EXPECT_TRUE(a.Assign(nullptr));
    EXPECT_FALSE(a);
  }
  EXPECT_EQ(live, seam::LiveBstrs());
  {
    ScopedBstr c;
    seam::ScopedFailure fail(1);
    EXPECT_FALSE(c.Assign(L"no memory"));
    EXPECT_FALSE(c);
  }
}

TEST(ScopedVariantTest, ClearsWhatItHolds) {
  const long live = seam::LiveBstrs();
  {
    ScopedVariant v;
    EXPECT_EQ(VT_EMPTY, v.Type());
    v.SetBstr(SysAllocString(L"one"));
    v.SetBstr(SysAllocString(L"two"));
    EXPECT_EQ(live + 1, seam::LiveBstrs());
    VARIANT out = v.Release();
    EXPECT_EQ(VT_EMPTY, v.Type());
    VariantClear(&out);
    v.SetBstr(SysAllocString(L"three"));
  }
  EXPECT_EQ(live, seam::LiveBstrs());
}

TEST(ComPtrTest, CountsReferences) {
  Counted object;
  {
    ComPtr<IUnknown> a(&object);
    EXPECT_EQ(2u, object.refs);
    ComPtr<IUnknown> b = a;
    EXPECT_EQ(3u, object.refs);
    ComPtr<IUnknown> c(std::move(b));
    EXPECT_EQ(3u, object.refs);
    EXPECT_FALSE(b);
    ComPtr<IUnknown> d;
    EXPECT_EQ(S_OK, c.As(IID_IUnknown, &d));
    EXPECT_EQ(4u, object.refs);
    object.AddRef();
    d.Attach(&object);  // taking over a reference to what it holds drops the extra one
    EXPECT_EQ(4u, object.refs);
    c.Reset();
    EXPECT_EQ(3u, object.refs);
    IUnknown* raw = d.Detach();
    EXPECT_EQ(3u, object.refs);
    raw->Release();
  }
  EXPECT_EQ(1u, object.refs);
}

}  // namespace
