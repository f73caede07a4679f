// The helper base in the corners: a controller text with a null inside it,
// storing the very string already held, and which calls out of the
// component run with the trace's lock held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/ComObject.h"
#include "com/ComObjectRoot.h"
#include "com/ScopedBstr.h"
#include "helperbase/SmartStruct.h"
#include "helperbase/TavHelperBase.h"
#include "kelvane.h"
#include "tests/helperbase/HelperFixture.h"
#include "tests/support/AllocSeam.h"

namespace {

const char kFile[] = "KelvaneImpl";

// A helper that can tell whether the calling thread holds its trace's lock
// and can name the string it stores.
class CLockProbe : public CComObjectRootEx<CComMultiThreadModel>, public CTavHelperBase {
 public:
  BEGIN_COM_MAP(CLockProbe)
  COM_INTERFACE_ENTRY(ITavHelperBase)
  END_COM_MAP()

  using CTavHelperBase::CompleteRequest;
  using CTavHelperBase::RecordCommandError;

  bool LockHeldHere() {
    // CComCriticalSection keeps its CRITICAL_SECTION as its first member.
    const CRITICAL_SECTION& section = *reinterpret_cast<const CRITICAL_SECTION*>(&m_lock);
    return section.RecursionCount > 0 &&
           section.OwningThread == reinterpret_cast<HANDLE>(
                                       static_cast<ULONG_PTR>(GetCurrentThreadId()));
  }
  BSTR StoredText() const { return m_lastErrorText.Get(); }
};
typedef CComObject<CLockProbe> LockProbe;

// A command target whose error source reports, for each call made on it,
// whether the probe's lock was held at the time.
class ProbingTarget : public ITavErrorSource {
 public:
  ProbingTarget(LockProbe* probe, BSTR (*makeText)()) : probe_(probe), makeText_(makeText) {}
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    calls.push_back(std::string("QueryInterface") + Held());
    *ppv = nullptr;
    if (!InlineIsEqualGUID(iid, IID_ITavErrorSource)) return E_NOINTERFACE;
    *ppv = static_cast<ITavErrorSource*>(this);
    ++refs;
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override {
    calls.push_back(std::string("Release") + Held());
    return --refs;
  }
  STDMETHOD(GetErrorText)(BSTR* text) override {
    calls.push_back(std::string("GetErrorText") + Held());
    *text = makeText_();
    return S_OK;
  }
  ULONG refs = 1;
  std::vector<std::string> calls;

 private:
  const char* Held() { return probe_->LockHeldHere() ? " locked" : " free"; }
  LockProbe* probe_;
  BSTR (*makeText_)();
};

class ProbingCallback : public ITavCallback {
 public:
  explicit ProbingCallback(LockProbe* probe) : probe_(probe) {}
  STDMETHOD(QueryInterface)(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return 2; }
  STDMETHOD_(ULONG, Release)() override { return 1; }
  STDMETHOD(OnResult)(TavOutParams*) override {
    calls.push_back(probe_->LockHeldHere() ? "OnResult locked" : "OnResult free");
    return S_OK;
  }
  std::vector<std::string> calls;

 private:
  LockProbe* probe_;
};

class HelperAuditTest : public HelperFixture<LockProbe> {
 protected:
  // The trace as a client reads it, up to its first null.
  std::wstring TraceToFirstNull() {
    ScopedBstr text;
    EXPECT_EQ(S_OK, object_->GetLastErrorInfo(text.Receive()));
    return text ? std::wstring(text.Get()) : L"<null>";
  }
};

BSTR PlainText() { return SysAllocString(L"Busy. "); }
// A controller text that carries a null of its own: the text ends there.
BSTR TextWithANullInside() { return SysAllocStringLen(L"Busy. \0hidden", 13); }

// The location entry follows the controller's text, not whatever its string
// holds after a null: a client reads the trace up to its first null.
TEST_F(HelperAuditTest, TheLocationFollowsAControllerTextThatHoldsANull) {
  ProbingTarget target(object_, TextWithANullInside);
  object_->RecordCommandError(&target, kFile, 254);
  EXPECT_EQ(L"Busy. KelvaneImpl[254]; ", TraceToFirstNull());
  EXPECT_EQ(1u, target.refs);
}

// Only GetErrorText runs under the lock: the query for the error source, its
// release and the callback all run with the lock free, so an outside object
// that calls back into the component from another thread cannot deadlock.
TEST_F(HelperAuditTest, OnlyGetErrorTextRunsUnderTheLock) {
  ProbingTarget target(object_, PlainText);
  object_->RecordCommandError(&target, kFile, 429);
  EXPECT_EQ((std::vector<std::string>{"QueryInterface free", "GetErrorText locked",
                                      "Release free"}),
            target.calls);
  EXPECT_EQ(L"Busy. KelvaneImpl[429]; ", TraceToFirstNull());

  ProbingCallback callback(object_);
  GUID iid = IID_ITavCallback;
  TavInParams rip{&iid, &callback, Sync, 0, 0, 0, 0};
  EXPECT_EQ(E_FAIL, object_->CompleteRequest(&rip, E_FAIL));
  EXPECT_EQ((std::vector<std::string>{"OnResult free"}), callback.calls);
}

// Storing the very string that is held changes nothing and allocates
// nothing: it cannot even run out of memory.
TEST_F(HelperAuditTest, StoringTheHeldStringItselfAllocatesNothing) {
  ASSERT_EQ(S_OK, object_->SetLastErrorText(L"self"));
  const BSTR held = object_->StoredText();
  {
    seam::ScopedFailure fail(1);
    EXPECT_EQ(S_OK, object_->SetLastErrorText(held));
    EXPECT_FALSE(seam::Disarm());
  }
  EXPECT_EQ(held, object_->StoredText());
  EXPECT_EQ(L"self", TraceToFirstNull());

  // The same through SetLastErrorInfo, with a VARIANT that lends the string.
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = held;
  {
    seam::ScopedFailure fail(1);
    EXPECT_EQ(S_OK, object_->SetLastErrorInfo(&v));
    EXPECT_FALSE(seam::Disarm());
  }
  EXPECT_EQ(held, object_->StoredText());
}

}  // namespace
