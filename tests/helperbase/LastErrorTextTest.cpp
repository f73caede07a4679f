// The last-error text: what ITavHelperBase and ITavBase read and set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "com/ScopedVariant.h"
#include "tests/helperbase/HelperFixture.h"
#include "tests/helperbase/TestHelper.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/VariantKinds.h"

namespace {

// Sets the last-error text through SetLastErrorInfo or SetLastErrorText and reads it back through
// Trace, GetLastErrorInfo or GetBaseErrorInfo. Two empty states are kept apart: no text at all,
// and the zero-length text that a refused VARIANT leaves. HelperFixture makes a new object for
// each test and at the end expects as many live strings as before, so a leaked copy fails the
// test. Allocation failures are armed in inner blocks, so that the checks after them can allocate
// again.
class LastErrorTextTest : public HelperFixture<TestHelper> {
 protected:
  void SetUp() override {
    // The base creates object_, so it runs first; helper_ only borrows the object and holds no
    // reference.
    HelperFixture::SetUp();
    helper_ = object_;
  }
  void TearDown() override {
    helper_ = nullptr;
    HelperFixture::TearDown();
  }

  // The copy is shallow: bstrVal still points at the caller's string, which the caller goes on
  // owning.
  HRESULT Set(VARIANT v) { return helper_->SetLastErrorInfo(&v); }

  ITavHelperBase* helper_ = nullptr;
};

TEST_F(LastErrorTextTest, NewObjectHasNoText) { EXPECT_EQ(L"<null>", Trace()); }

TEST_F(LastErrorTextTest, StringSetsTextAndBothInterfacesReadIt) {
  ScopedVariant v;
  v.SetBstr(SysAllocString(L"abc"));
  EXPECT_EQ(S_OK, Set(v.Get()));
  EXPECT_EQ(L"abc", Trace());
  ScopedBstr viaBase;
  EXPECT_EQ(S_OK, object_->AsBase()->GetBaseErrorInfo(viaBase.Receive()));
  EXPECT_STREQ(L"abc", viaBase.Get());
  // The caller's VARIANT is left as it was.
  EXPECT_EQ(VT_BSTR, v.Type());
  EXPECT_STREQ(L"abc", v.Get().bstrVal);
}

TEST_F(LastErrorTextTest, NonStringTypesEmptyTheTextWithEFail) {
  struct Case {
    VARTYPE vt;
    const char* name;
  };
  BSTR held = SysAllocString(L"by reference");
  // The type must be VT_BSTR exactly; adding VT_BYREF or VT_ARRAY makes it a non-string.
  const Case cases[] = {{VT_I4, "VT_I4"},
                        {VT_EMPTY, "VT_EMPTY"},
                        {VT_NULL, "VT_NULL"},
                        {VT_BSTR | VT_BYREF, "VT_BSTR|VT_BYREF"},
                        {VT_BSTR | VT_ARRAY, "VT_BSTR|VT_ARRAY"}};
  for (const Case& c : cases) {
    // Stored anew for each case, or the empty text could be left over from the case before.
    ASSERT_EQ(S_OK, object_->SetLastErrorText(L"before"));
    VARIANT v;
    VariantInit(&v);
    v.vt = c.vt;
    if (c.vt == (VT_BSTR | VT_BYREF)) v.pbstrVal = &held;
    EXPECT_EQ(E_FAIL, Set(v)) << c.name;
    EXPECT_EQ(L"", Trace()) << c.name;  // zero-length, not null
  }
  SysFreeString(held);

  // Every kind pointing at something real: neither changed nor freed.
  NonStringVariants variants;
  for (const NonStringVariants::Kind& kind : variants.Kinds()) {
    SCOPED_TRACE(kind.name);
    ASSERT_EQ(S_OK, object_->SetLastErrorText(L"before"));
    const long strings = seam::LiveBstrs();
    VARIANT v = kind.value;
    // Called directly, since Set would pass on a copy and a change to v would go unseen.
    EXPECT_EQ(E_FAIL, helper_->SetLastErrorInfo(&v));
    EXPECT_EQ(L"", Trace());
    EXPECT_EQ(0, std::memcmp(&v, &kind.value, sizeof v)) << "the VARIANT is not changed";
    EXPECT_EQ(strings, seam::LiveBstrs()) << "nothing freed; the empty text took the old one's place";
  }
  variants.ExpectUntouched();
}

// A null BSTR still counts as a string: S_OK and no text, unlike the zero-length text after a
// non-string type.
TEST_F(LastErrorTextTest, NullStringLeavesNoText) {
  ASSERT_EQ(S_OK, object_->SetLastErrorText(L"before"));
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = nullptr;
  EXPECT_EQ(S_OK, Set(v));
  EXPECT_EQ(L"<null>", Trace());
}

TEST_F(LastErrorTextTest, TextIsKeptUpToItsFirstNull) {
  ScopedBstr embedded;
  // The length of 5 counts the inner null, and Trace returns every code unit, so a stored tail
  // would show.
  ASSERT_TRUE(embedded.AssignLen(L"ab\0cd", 5));
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = embedded.Get();
  EXPECT_EQ(S_OK, Set(v));
  EXPECT_EQ(L"ab", Trace());
}

TEST_F(LastErrorTextTest, EachReadIsASeparateCopy) {
  ASSERT_EQ(S_OK, object_->SetLastErrorText(L"same"));
  ScopedBstr first, second;
  ASSERT_EQ(S_OK, helper_->GetLastErrorInfo(first.Receive()));
  ASSERT_EQ(S_OK, helper_->GetLastErrorInfo(second.Receive()));
  // Both copies are alive here, so different pointers prove separate strings.
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_STREQ(first.Get(), second.Get());
}

TEST_F(LastErrorTextTest, NullPointersAreRefusedWithoutWriting) {
  EXPECT_EQ(E_POINTER, helper_->GetLastErrorInfo(nullptr));
  EXPECT_EQ(E_POINTER, object_->AsBase()->GetBaseErrorInfo(nullptr));
  ASSERT_EQ(S_OK, object_->SetLastErrorText(L"kept?"));
  EXPECT_EQ(E_FAIL, helper_->SetLastErrorInfo(nullptr));  // the non-string case
  EXPECT_EQ(L"", Trace());
}

TEST_F(LastErrorTextTest, SettingTheStoredStringItselfChangesNothing) {
  ASSERT_EQ(S_OK, object_->SetLastErrorText(L"self"));
  ScopedBstr copy;
  ASSERT_EQ(S_OK, helper_->GetLastErrorInfo(copy.Receive()));
  EXPECT_EQ(S_OK, object_->SetLastErrorText(copy.Get()));  // equal text, other pointer
  EXPECT_EQ(L"self", Trace());

  // The very string that is held allocates nothing: it cannot even run out of
  // memory, through either way of setting it.
  const BSTR held = object_->StoredText();
  {
    seam::ScopedFailure fail(1);
    EXPECT_EQ(S_OK, object_->SetLastErrorText(held));
    EXPECT_FALSE(seam::Disarm());
  }
  // The same pointer shows that the string was not replaced by an equal copy.
  EXPECT_EQ(held, object_->StoredText());
  EXPECT_EQ(L"self", Trace());
  // Not to be cleared: VariantClear would free the string the object still holds.
  VARIANT lent;  // lends the held string
  lent.vt = VT_BSTR;
  lent.bstrVal = held;
  {
    seam::ScopedFailure fail(1);
    EXPECT_EQ(S_OK, helper_->SetLastErrorInfo(&lent));
    EXPECT_FALSE(seam::Disarm());
  }
  EXPECT_EQ(held, object_->StoredText());
  EXPECT_EQ(L"self", Trace());
}

TEST_F(LastErrorTextTest, OutOfMemory) {
  ASSERT_EQ(S_OK, object_->SetLastErrorText(L"old"));
  {
    seam::ScopedFailure fail(1);  // the copy of the new text
    EXPECT_EQ(E_OUTOFMEMORY, object_->SetLastErrorText(L"new"));
  }
  EXPECT_EQ(L"<null>", Trace());  // the old text is gone, the lock is free

  ASSERT_EQ(S_OK, object_->SetLastErrorText(L"kept"));
  ScopedBstr copy;
  {
    seam::ScopedFailure fail(1);  // the copy handed out
    // A failed copy is not reported in the HRESULT, so a caller has to check the string for null
    // even after S_OK.
    EXPECT_EQ(S_OK, helper_->GetLastErrorInfo(copy.Receive()));
  }
  EXPECT_FALSE(copy);
  EXPECT_EQ(L"kept", Trace());
}

TEST_F(LastErrorTextTest, LockCreationFailureFailsTheObject) {
  {
    // 1: the object, 2: the helper base's lock.
    seam::ScopedFailure fail(2);
    // A constructor returns no HRESULT, so the failure is kept in the object and read through
    // ConstructionResult. No reference is taken, and plain delete ends the object.
    TestHelper* raw = new (std::nothrow) TestHelper();
    ASSERT_NE(nullptr, raw);
    EXPECT_EQ(E_OUTOFMEMORY, raw->ConstructionResult());
    delete raw;
  }
}

}  // namespace
