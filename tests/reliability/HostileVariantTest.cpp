// Hostile values: VARIANTs of every kind as synchronous answers where a
// packed result or a count is expected, and strings with embedded nulls
// wherever a text goes in; a text counts up to its first null.
#include <gtest/gtest.h>

#include "tests/reliability/ConnectedFixture.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/Figures.h"
#include "tests/support/VariantKinds.h"

namespace rel {
namespace {

// Every kind refused where a string goes in (UnpackTypeNames, UnpackNoOfTypes,
// SetLastErrorInfo) is a row of those calls' own tests; here the kinds come
// back as a controller's answers.
class HostileVariantTest : public ConnectedFixture {
 protected:
  void TearDown() override {
    variants_.ExpectUntouched();
    ConnectedFixture::TearDown();
  }
  NonStringVariants variants_;
};

TEST_F(HostileVariantTest, EveryKindThatOwnsNothingAsASynchronousAnswer) {
  long tried = 0;
  for (const NonStringVariants::Kind& kind : variants_.KindsThatOwnNothing()) {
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

  // A SaveAs name with a null inside could hide the rest of the argument from
  // the check: it is refused whole, and nothing is sent.
  ScopedBstr file = MakeBstr(L"a.cfg" + nul + L"\" -Mode Evil");
  const size_t sentBefore = fake_.Sent().size();
  EXPECT_EQ(E_INVALIDARG, kelvane_->SaveAs(nullptr, file.Get()));
  EXPECT_EQ(sentBefore, fake_.Sent().size());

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
