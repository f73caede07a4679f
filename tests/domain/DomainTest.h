#pragma once
// The domain tests' fixture: a fake controller (STA) and one CKelvane made the
// way a client gets one, used through its interfaces only. Every fake must be
// released exactly once by the end of the test.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "domain/Kelvane.h"
#include "kelvane.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/FakeCallback.h"
#include "tests/support/FakeController.h"
#include "tests/support/KelvaneClient.h"
#include "tests/support/TraceReader.h"
#include "tests/support/VariantKinds.h"

// The kinds of VARIANT that a call taking a string refuses, with a VT_BSTR
// whose string is null among them.
inline std::vector<NonStringVariants::Kind> WithANullString(
    std::vector<NonStringVariants::Kind> kinds) {
  VARIANT nullText;
  VariantInit(&nullText);
  nullText.vt = VT_BSTR;
  nullText.bstrVal = nullptr;
  kinds.push_back({"VT_BSTR, null", nullText});
  return kinds;
}

// The callback heard of the request exactly once: `status` with the trace
// `text` as a string, the caller's `userDef` and a zero `reserved`. Call it
// inside ASSERT_NO_FATAL_FAILURE so that a wrong count stops the test.
inline void ExpectToldOnce(const FakeCallback& callback, HRESULT status, const std::wstring& text,
                           unsigned long userDef) {
  ASSERT_EQ(1, callback.Calls());
  const CallbackResult told = callback.Last();
  EXPECT_EQ(status, told.status);
  EXPECT_EQ(VT_BSTR, told.vt);
  EXPECT_EQ(text, told.text);
  EXPECT_EQ(userDef, told.userDef);
  EXPECT_EQ(0u, told.reserved);
}

// How every row of a request's failure table starts: the fake controller as
// the row arranges it, a new component (initialised when the row asks for
// it), and a synchronous request that names a fake callback with userDef 77.
// `ready` is false, and the test has failed, when the start itself failed.
struct RowStart {
  RowStart(void (*arrange)(FakeController&), bool initialised) {
    EXPECT_TRUE(fake.Registered());
    arrange(fake);
    kelvane = NewKelvane();
    ready = fake.Registered() && kelvane &&
            (!initialised || kelvane->Init(MakeBstr(L"/ctrl/CONFIG/dom").Get()) == S_OK);
    EXPECT_TRUE(ready) << "the row's component could not be made or initialised";
    rip = callback.Request(Sync, 77);
  }
  FakeController fake;
  ComPtr<IKelvane> kelvane;
  FakeCallback callback;
  TavInParams rip;
  bool ready = false;
};

// How every row of a request's failure table ends, for a row whose request
// named `callback` with userDef 77: the trace it left, with the helper's lock
// free; the commands it sent; the callback told once of `expected` with that
// trace, or not at all; and, once the component goes, every reference given
// back and none given back twice.
inline void ExpectRowEnd(FakeController& fake, ComPtr<IKelvane>& kelvane, const FakeCallback& callback,
                         HRESULT expected, const std::wstring& trace, size_t sent, bool told) {
  EXPECT_EQ(trace, TraceText(kelvane.Get()));
  EXPECT_TRUE(TraceLockFree(kelvane.Get()));
  EXPECT_EQ(sent, fake.Sent().size());
  if (told) {
    EXPECT_NO_FATAL_FAILURE(ExpectToldOnce(callback, expected, trace, 77));
  } else {
    EXPECT_EQ(0, callback.Calls());
  }
  EXPECT_EQ(1, callback.Refs());
  kelvane.Reset();
  EXPECT_EQ(0, fake.LiveObjects());
  EXPECT_EQ(0, fake.OverReleases());
}

class DomainTest : public testing::Test {
 protected:
  explicit DomainTest(DWORD apartment = COINIT_APARTMENTTHREADED) : fake_(apartment) {}

  void SetUp() override {
    ASSERT_TRUE(fake_.Registered());
    kelvane_ = NewKelvane();
    ASSERT_TRUE(kelvane_);
  }
  void TearDown() override {
    kelvane_.Reset();
    EXPECT_EQ(0, fake_.LiveObjects());
    EXPECT_EQ(0, fake_.OverReleases());
  }

  HRESULT Init(const std::wstring& url) { return kelvane_->Init(MakeBstr(url).Get()); }
  // Initialises for /ctrl/CONFIG/dom and forgets the events of doing so.
  void InitOk() {
    ASSERT_EQ(S_OK, Init(L"/ctrl/CONFIG/dom"));
    fake_.ClearEvents();
  }
  std::wstring Trace() { return TraceText(kelvane_.Get()); }
  void SetTrace(const wchar_t* text) {
    ComPtr<ITavHelperBase> helper;
    ASSERT_EQ(S_OK, kelvane_->QueryInterface(IID_ITavHelperBase, helper.ReceiveVoid()));
    ScopedBstr value = MakeBstr(text);
    VARIANT v = LentBstr(value.Get());
    ASSERT_EQ(S_OK, helper->SetLastErrorInfo(&v));
  }
  // Every kind of VARIANT but a non-null string is refused, with `trace`,
  // and neither changed nor freed. `unpack` makes the call with the VARIANT
  // it is given and checks its result and what it wrote.
  void ExpectOnlyANonNullStringUnpacks(const std::wstring& trace,
                                       const std::function<void(VARIANT)>& unpack) {
    NonStringVariants variants;
    for (const NonStringVariants::Kind& kind : WithANullString(variants.Kinds())) {
      SCOPED_TRACE(kind.name);
      SetTrace(L"before");
      const long strings = seam::LiveBstrs();
      VARIANT v = kind.value;
      unpack(v);
      EXPECT_EQ(trace, Trace());
      EXPECT_EQ(0, std::memcmp(&v, &kind.value, sizeof v)) << "the VARIANT is not changed";
      EXPECT_EQ(strings, seam::LiveBstrs()) << "nothing freed; the new trace took the old one's place";
    }
    variants.ExpectUntouched();
  }
  // The only command sent so far: to `target` (L"BSO", the command service,
  // or L"Domain"), for the stored URL, with the request pointer as it came.
  void ExpectOnlySent(const wchar_t* target, const wchar_t* verb, const wchar_t* attribute,
                      const std::wstring& argument, const TavInParams* rip) {
    ASSERT_EQ(1u, fake_.Sent().size());
    const SentCommand& sent = fake_.SentAt(0);
    EXPECT_EQ(target, sent.target);
    EXPECT_EQ(verb, sent.verb);
    EXPECT_EQ(L"/ctrl/CONFIG/dom", sent.url);
    EXPECT_EQ(attribute, sent.attribute);
    EXPECT_EQ(argument, sent.argument);
    EXPECT_EQ(rip, sent.rip);
  }
  // The URL that the last command carried: the stored URL.
  std::wstring LastSentUrl() { return fake_.Sent().empty() ? L"<none>" : fake_.Sent().back().url; }

  FakeController fake_;       // outlives the component
  ComPtr<IKelvane> kelvane_;
};
