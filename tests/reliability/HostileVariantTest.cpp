// Hostile values: VARIANTs of every kind where a packed result or a trace
// text is expected, as arguments and as synchronous answers, and strings
// with embedded nulls wherever a text goes in. A VARIANT passed in is never
// changed or freed; a text counts up to its first null.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/reliability/ConnectedFixture.h"
#include "tests/support/Figures.h"
#include "tests/support/AllocSeam.h"

namespace rel {
namespace {

// A dispatch object that only counts its references.
class CountingDispatch : public IDispatch {
 public:
  LONG Refs() const { return refs_; }
  STDMETHOD(QueryInterface)(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(InterlockedDecrement(&refs_)); }
  STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                    UINT*) override {
    return E_NOTIMPL;
  }

 private:
  volatile LONG refs_ = 1;
};

class HostileVariantTest : public ConnectedFixture {
 protected:
  void SetUp() override {
    ConnectedFixture::SetUp();
    text_ = MakeBstr(L"3\tA\t");
    array_ = SafeArrayCreateVector(VT_BSTR, 0, 2);
    ASSERT_TRUE(array_);
    LONG at = 0;
    ASSERT_EQ(S_OK, SafeArrayPutElement(array_, &at, text_.Get()));
    inner_ = LentBstr(text_.Get());
    textPointer_ = text_.Get();
  }
  void TearDown() override {
    SafeArrayDestroy(array_);
    EXPECT_EQ(1, dispatch_.Refs());
    ConnectedFixture::TearDown();
  }

  struct Kind {
    const char* name;
    VARIANT value;
  };
  // Every kind but a plain VT_BSTR with a string.
  std::vector<Kind> Kinds() {
    std::vector<Kind> kinds;
    auto add = [&](const char* name, VARTYPE vt, auto set) {
      VARIANT v;
      VariantInit(&v);
      v.vt = vt;
      set(v);
      kinds.push_back({name, v});
    };
    add("VT_EMPTY", VT_EMPTY, [](VARIANT&) {});
    add("VT_NULL", VT_NULL, [](VARIANT&) {});
    add("VT_I4", VT_I4, [](VARIANT& v) { v.lVal = 5; });
    add("VT_R8", VT_R8, [](VARIANT& v) { v.dblVal = 7.0; });
    add("VT_BOOL", VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; });
    add("VT_BSTR|VT_BYREF", VT_BSTR | VT_BYREF, [this](VARIANT& v) { v.pbstrVal = &textPointer_; });
    add("VT_ARRAY|VT_BSTR", VT_ARRAY | VT_BSTR, [this](VARIANT& v) { v.parray = array_; });
    add("VT_DISPATCH", VT_DISPATCH, [this](VARIANT& v) { v.pdispVal = &dispatch_; });
    add("VT_UNKNOWN", VT_UNKNOWN, [this](VARIANT& v) { v.punkVal = &dispatch_; });
    add("VT_VARIANT|VT_BYREF", VT_VARIANT | VT_BYREF, [this](VARIANT& v) { v.pvarVal = &inner_; });
    return kinds;
  }

  ScopedBstr text_;
  SAFEARRAY* array_ = nullptr;
  CountingDispatch dispatch_;
  VARIANT inner_;
  BSTR textPointer_ = nullptr;
};

TEST_F(HostileVariantTest, EveryKindIsRefusedAndLeftAsItWas) {
  ComPtr<ITavHelperBase> helper;
  ASSERT_EQ(S_OK, kelvane_->QueryInterface(IID_ITavHelperBase, helper.ReceiveVoid()));
  const std::vector<Kind> kinds = Kinds();
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const long strings = seam::LiveBstrs();
    VARIANT v = kind.value;

    TavRetrievalParams ret = {1, {{2, 3, 4, 5}}, 6, 7};
    ComPtr<IEnumTypeNames> e;
    EXPECT_EQ(E_FAIL, kelvane_->UnpackTypeNames(v, &ret, e.Receive()));
    EXPECT_FALSE(e);
    EXPECT_EQ(6, ret.noOfElts);
    EXPECT_EQ(Trace(L"UnpackTypeNames. Empty VARIANT:KelvaneImpl[144]; "), ReadTrace(kelvane_.Get()));

    long n = -9;
    EXPECT_EQ(E_FAIL, kelvane_->UnpackNoOfTypes(v, &n));
    EXPECT_EQ(-9, n);
    EXPECT_EQ(Trace(L"CKelvane::UnpackNoOfTypes. Empty VARIANT:KelvaneImpl[293]; "),
              ReadTrace(kelvane_.Get()));

    EXPECT_EQ(E_FAIL, helper->SetLastErrorInfo(&v));
    EXPECT_EQ(Trace(L""), ReadTrace(kelvane_.Get())) << "an empty text, not a null one";

    EXPECT_EQ(0, std::memcmp(&v, &kind.value, sizeof v)) << "the VARIANT is not changed";
    EXPECT_EQ(strings + 1, seam::LiveBstrs()) << "nothing freed, only the new trace made";
    PutTrace(kelvane_.Get(), Trace());
  }
  // What the VARIANTs pointed to is still whole.
  BSTR* elements = nullptr;
  ASSERT_EQ(S_OK, SafeArrayAccessData(array_, reinterpret_cast<void**>(&elements)));
  EXPECT_EQ(std::wstring(L"3\tA\t"), std::wstring(elements[0]));
  EXPECT_EQ(S_OK, SafeArrayUnaccessData(array_));
  EXPECT_EQ(std::wstring(L"3\tA\t"), std::wstring(text_.Get()));
  figures::Add("hostile inputs", "VARIANT kinds x 3 operations", 3 * static_cast<long>(kinds.size()));
}

TEST_F(HostileVariantTest, EveryKindThatOwnsNothingAsASynchronousAnswer) {
  long tried = 0;
  for (const Kind& kind : Kinds()) {
    const VARTYPE vt = kind.value.vt;
    if (vt == (VT_ARRAY | VT_BSTR) || vt == VT_DISPATCH || vt == VT_UNKNOWN) continue;  // owners
    SCOPED_TRACE(kind.name);
    ++tried;
    fake_.AnswerValue(S_OK, kind.value);
    long n = -9;
    EXPECT_EQ(E_FAIL, kelvane_->GetNoOfTypes(nullptr, &n));
    EXPECT_EQ(-9, n);
    EXPECT_EQ(Trace(L"CKelvane::UnpackNoOfTypes. Empty VARIANT:KelvaneImpl[293]; KelvaneImpl[344]; "),
              ReadTrace(kelvane_.Get()));
    TavRetrievalParams ret = {};
    ret.noOfElts = -2;
    ComPtr<IEnumTypeNames> e;
    EXPECT_EQ(E_FAIL, kelvane_->GetAllTypeNames(nullptr, &ret, e.Receive()));
    EXPECT_EQ(Trace(L"UnpackTypeNames. Empty VARIANT:KelvaneImpl[144]; KelvaneImpl[264]; "),
              ReadTrace(kelvane_.Get()));
    // With a failure status, no such value is a text.
    fake_.AnswerValue(static_cast<HRESULT>(0x80041234), kind.value);
    EXPECT_EQ(static_cast<HRESULT>(0x80041234), kelvane_->Reset(nullptr));
    EXPECT_EQ(Trace(L"Controller error, no errinfo available; KelvaneImpl[438]; "),
              ReadTrace(kelvane_.Get()));
    PutTrace(kelvane_.Get(), Trace());
  }
  EXPECT_EQ(std::wstring(L"3\tA\t"), std::wstring(text_.Get())) << "the by-reference string";
  figures::Add("hostile inputs", "VARIANT kinds as answers x 3 requests", 3 * tried);
}

TEST_F(HostileVariantTest, StringsWithEmbeddedNulls) {
  const std::wstring nul(1, L'\0');
  ComPtr<ITavHelperBase> helper;
  ASSERT_EQ(S_OK, kelvane_->QueryInterface(IID_ITavHelperBase, helper.ReceiveVoid()));

  ScopedBstr trace = MakeBstr(L"abc" + nul + L"def");
  VARIANT v = LentBstr(trace.Get());
  EXPECT_EQ(S_OK, helper->SetLastErrorInfo(&v));
  EXPECT_EQ(Trace(L"abc"), ReadTrace(kelvane_.Get()));

  ScopedBstr count = MakeBstr(L"12" + nul + L"34"), none = MakeBstr(nul + L"5");
  long n = -1;
  EXPECT_EQ(S_OK, kelvane_->UnpackNoOfTypes(LentBstr(count.Get()), &n));
  EXPECT_EQ(12, n);
  EXPECT_EQ(E_FAIL, kelvane_->UnpackNoOfTypes(LentBstr(none.Get()), &n));
  EXPECT_EQ(Trace(L"UnpackNoOfTypes. Invalid data:KelvaneImpl[297]; "), ReadTrace(kelvane_.Get()));

  ScopedBstr list = MakeBstr(L"A\tB" + nul + L"C\t");
  TavRetrievalParams ret = {};
  ComPtr<IEnumTypeNames> e;
  EXPECT_EQ(S_OK, kelvane_->UnpackTypeNames(LentBstr(list.Get()), &ret, e.Receive()));
  EXPECT_EQ(Names{L"A"}, StoredNames(e.Get()));

  ScopedBstr file = MakeBstr(L"a.cfg" + nul + L"\" -Mode Evil");
  EXPECT_EQ(S_OK, kelvane_->SaveAs(nullptr, file.Get()));
  EXPECT_EQ(L"-File \"a.cfg\" -Mode Normal", fake_.Sent().back().argument);

  ScopedBstr url = MakeBstr(nul + L"/ctrl/CONFIG/dom");
  EXPECT_EQ(E_INVALIDARG, NewKelvane()->Init(url.Get()));

  // A controller's text holding a null: the trace reads up to it, and the
  // location entry follows what a reader sees.
  const std::wstring answer = L"down" + nul + L"hidden";
  fake_.errorText = answer.c_str();
  fake_.errorTextLength = answer.size();
  fake_.sendResult = static_cast<HRESULT>(0x80041236);
  EXPECT_EQ(static_cast<HRESULT>(0x80041236), kelvane_->Reset(nullptr));
  EXPECT_EQ(Trace(L"downKelvaneImpl[429]; "), ReadTrace(kelvane_.Get()));
  fake_.errorText = nullptr;
  fake_.errorTextLength = 0;
}

}  // namespace
}  // namespace rel
