// KelvaneDomain against a fake Kelvane, registered for this process by its
// class identifier: what the wrapper sends, and what it makes of answers a
// real Kelvane rarely gives (an asynchronous failure, an answer that does not
// unpack, an answer inside a Begin call, a second answer), and of memory
// running out.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "automation/KelvaneDomain.h"
#include "com/ComApartment.h"
#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "com/ScopedVariant.h"
#include "kelvane.h"
#include "kelvaneauto.h"
#include "tests/automation/TestVariants.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/ProcessClassFactory.h"
#include "tests/support/Sweep.h"

namespace {

// A Kelvane that records every call and answers as the test says.
class FakeKelvane : public IKelvane, public ITavHelperBase {
 public:
  struct Call {
    std::string method;
    bool async;
    unsigned long userDef;
  };
  std::vector<Call> calls;
  ITavCallback* callback = nullptr;  // the last one given, as lent for the call
  HRESULT answer = S_OK;             // what every request returns
  // Called inside a request before it returns: an answer given at once.
  HRESULT answerInside = S_OK;
  bool answersInside = false;
  std::wstring trace = L"fake trace; ";
  LONG refs = 1;

  void Answer(unsigned long userDef, HRESULT status, const wchar_t* data) {
    TavOutParams out = {};
    out.status = status;
    VariantInit(&out.data);
    if (data) {
      out.data.vt = VT_BSTR;
      out.data.bstrVal = SysAllocString(data);
    }
    out.userDef = userDef;
    keptCallback->OnResult(&out);
    VariantClear(&out.data);
  }
  ComPtr<ITavCallback> keptCallback;

  STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
    *ppv = nullptr;
    if (iid == IID_IUnknown || iid == IID_IKelvane) *ppv = static_cast<IKelvane*>(this);
    if (iid == IID_ITavHelperBase) *ppv = static_cast<ITavHelperBase*>(this);
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs); }
  STDMETHODIMP_(ULONG) Release() override { return InterlockedDecrement(&refs); }

  HRESULT Record(const char* method, TavInParams* rip) {
    const bool async = rip && rip->callType != Sync;
    calls.push_back({method, async, rip ? rip->userDef : 0});
    if (rip && rip->pCallback) {
      EXPECT_TRUE(rip->riid && IsEqualIID(*rip->riid, IID_ITavCallback));
      keptCallback = static_cast<ITavCallback*>(rip->pCallback);
      if (answersInside) Answer(rip->userDef, answerInside, L"inside");
    }
    return answer;
  }
  STDMETHODIMP Init(BSTR) override { return Record("Init", nullptr); }
  STDMETHODIMP GetAllTypeNames(TavInParams* rip, TavRetrievalParams*, IEnumTypeNames**) override {
    return Record("GetAllTypeNames", rip);
  }
  STDMETHODIMP UnpackTypeNames(VARIANT, TavRetrievalParams*, IEnumTypeNames**) override {
    calls.push_back({"UnpackTypeNames", false, 0});
    return E_FAIL;
  }
  STDMETHODIMP GetNoOfTypes(TavInParams* rip, long* count) override {
    *count = 7;
    return Record("GetNoOfTypes", rip);
  }
  STDMETHODIMP UnpackNoOfTypes(VARIANT data, long* count) override {
    calls.push_back({"UnpackNoOfTypes", false, 0});
    if (data.vt != VT_BSTR || !data.bstrVal || data.bstrVal[0] < L'0' || data.bstrVal[0] > L'9') {
      trace = L"UnpackNoOfTypes. Invalid data:KelvaneImpl[297]; ";
      return E_FAIL;
    }
    *count = data.bstrVal[0] - L'0';
    return S_OK;
  }
  STDMETHODIMP SaveAs(TavInParams* rip, BSTR) override { return Record("SaveAs", rip); }
  STDMETHODIMP Reset(TavInParams* rip) override { return Record("Reset", rip); }
  STDMETHODIMP GetLastErrorInfo(BSTR* text) override {
    *text = SysAllocString(trace.c_str());
    return S_OK;
  }
  STDMETHODIMP SetLastErrorInfo(VARIANT*) override { return E_NOTIMPL; }
};

FakeKelvane* g_fake = nullptr;

class FakeFactory : public ProcessClassFactory {
 public:
  STDMETHOD(CreateInstance)(IUnknown*, REFIID iid, void** ppv) override {
    return g_fake->QueryInterface(iid, ppv);
  }
};

// A handler that records each OnResult.
class Handler : public IDispatch {
 public:
  struct Call {
    long request, status;
    VARTYPE type;
    long value;
  };
  std::vector<Call> calls;
  // Called inside the first OnResult, as a handler that waits for the rest.
  std::function<void()> inside;
  STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
    *ppv = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
    *ppv = static_cast<IDispatch*>(this);
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override {
    *ids = 77;
    return S_OK;
  }
  STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*,
                      UINT*) override {
    EXPECT_EQ(77, member);
    calls.push_back({p->rgvarg[2].lVal, p->rgvarg[1].lVal, p->rgvarg[0].vt,
                     p->rgvarg[0].vt == VT_I4 ? p->rgvarg[0].lVal : 0});
    if (inside) std::exchange(inside, nullptr)();
    return S_OK;
  }
};

class FakeKelvaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fake = &fake_;
    ASSERT_EQ(S_OK, CoRegisterClassObject(CLSID_Kelvane, &factory_, CLSCTX_INPROC_SERVER,
                                          REGCLS_MULTIPLEUSE, &cookie_));
    ASSERT_EQ(S_OK, CKelvaneDomain::CreateInstance(nullptr, IID_IKelvaneDomain, domain_.ReceiveVoid()));
    ScopedBstr url;
    url.Assign(L"/fake/CONFIG/x");
    ASSERT_EQ(S_OK, domain_->Init(url.Get()));
    ASSERT_EQ(S_OK, domain_->putref_OnResult(automationtest::Object(&handler_)));
  }
  void TearDown() override {
    domain_.Reset();
    fake_.keptCallback.Reset();
    CoRevokeClassObject(cookie_);
    EXPECT_EQ(1, fake_.refs);
  }
  bool Wait() {
    VARIANT_BOOL answered = VARIANT_FALSE;
    EXPECT_EQ(S_OK, domain_->Wait(automationtest::Long(5000), &answered));
    return answered == VARIANT_TRUE;
  }
  std::wstring LastError() {
    ScopedBstr text;
    domain_->get_LastError(text.Receive());
    return text.Get() ? text.Get() : L"";
  }

  ComApartment apartment_{COINIT_APARTMENTTHREADED};
  FakeKelvane fake_;
  FakeFactory factory_;
  DWORD cookie_ = 0;
  Handler handler_;
  ComPtr<IKelvaneDomain> domain_;
};

TEST_F(FakeKelvaneTest, BeginSendsAnAsynchronousRequestWithItsNumber) {
  long first = 0, second = 0;
  ASSERT_EQ(S_OK, domain_->BeginCount(&first));
  ASSERT_EQ(S_OK, domain_->BeginReset(&second));
  ASSERT_EQ(3u, fake_.calls.size());
  EXPECT_EQ("GetNoOfTypes", fake_.calls[1].method);
  EXPECT_TRUE(fake_.calls[1].async);
  EXPECT_EQ(static_cast<unsigned long>(first), fake_.calls[1].userDef);
  EXPECT_EQ("Reset", fake_.calls[2].method);
  EXPECT_EQ(static_cast<unsigned long>(second), fake_.calls[2].userDef);
  // Answered out of order: delivered in the order of the requests.
  fake_.Answer(second, S_OK, nullptr);
  fake_.Answer(first, S_OK, L"4");
  EXPECT_TRUE(Wait());
  ASSERT_EQ(2u, handler_.calls.size());
  EXPECT_EQ(first, handler_.calls[0].request);
  EXPECT_EQ(4, handler_.calls[0].value);
  EXPECT_EQ(second, handler_.calls[1].request);
  EXPECT_EQ(VT_EMPTY, handler_.calls[1].type);
}

// A failed answer and one that does not unpack: the handler hears the
// failure with Empty, and LastError says why.
TEST_F(FakeKelvaneTest, FailedAnswersGiveTheirStatusAndText) {
  struct Case {
    HRESULT status;
    const wchar_t* data;
    HRESULT heard;
    const wchar_t* lastError;
  } cases[] = {
      {E_ACCESSDENIED, L"the controller is busy", E_ACCESSDENIED, L"the controller is busy"},
      {S_OK, L"seven", E_FAIL, L"UnpackNoOfTypes. Invalid data:KelvaneImpl[297]; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastError);
    handler_.calls.clear();
    fake_.calls.clear();
    long request = 0;
    ASSERT_EQ(S_OK, domain_->BeginCount(&request));
    fake_.Answer(request, c.status, c.data);
    EXPECT_TRUE(Wait());
    ASSERT_EQ(1u, handler_.calls.size());
    EXPECT_EQ(c.heard, handler_.calls[0].status);
    EXPECT_EQ(VT_EMPTY, handler_.calls[0].type);
    EXPECT_EQ(c.lastError, LastError());
    // A failure is not unpacked; a success is.
    const bool unpacked = fake_.calls.size() == 2 && fake_.calls[1].method == "UnpackNoOfTypes";
    EXPECT_EQ(SUCCEEDED(c.status), unpacked);
  }
}

TEST_F(FakeKelvaneTest, ARefusedBeginIsNeverAnswered) {
  fake_.answer = E_ABORT;
  fake_.answersInside = true;
  fake_.answerInside = E_ABORT;
  long request = 5;
  EXPECT_EQ(E_ABORT, domain_->BeginReset(&request));
  EXPECT_EQ(0, request);
  EXPECT_TRUE(Wait());
  EXPECT_EQ(0u, handler_.calls.size());
  // A late answer of that request goes nowhere either.
  fake_.Answer(fake_.calls.back().userDef, S_OK, nullptr);
  EXPECT_TRUE(Wait());
  EXPECT_EQ(0u, handler_.calls.size());
}

TEST_F(FakeKelvaneTest, AnAnswerInsideAnAcceptedBeginComesOnceAfterIt) {
  fake_.answersInside = true;
  long request = 0;
  ASSERT_EQ(S_OK, domain_->BeginReset(&request));
  EXPECT_EQ(0u, handler_.calls.size());
  fake_.Answer(request, E_FAIL, nullptr);  // a second answer: ignored
  fake_.Answer(9999, S_OK, nullptr);       // no such request: ignored
  EXPECT_TRUE(Wait());
  ASSERT_EQ(1u, handler_.calls.size());
  EXPECT_EQ(request, handler_.calls[0].request);
  EXPECT_EQ(S_OK, handler_.calls[0].status);
}

// A handler that waits inside OnResult: the answer it is handling does not
// count, the others are delivered inside its wait, in order.
TEST_F(FakeKelvaneTest, AHandlerMayWaitForTheOtherAnswers) {
  long first = 0, second = 0, third = 0;
  ASSERT_EQ(S_OK, domain_->BeginCount(&first));
  ASSERT_EQ(S_OK, domain_->BeginCount(&second));
  ASSERT_EQ(S_OK, domain_->BeginCount(&third));
  bool waited = false;
  handler_.inside = [&] {
    fake_.Answer(second, S_OK, L"2");
    fake_.Answer(third, S_OK, L"3");
    waited = Wait();
    EXPECT_EQ(3u, handler_.calls.size());
  };
  fake_.Answer(first, S_OK, L"1");
  EXPECT_TRUE(Wait());
  EXPECT_TRUE(waited);
  ASSERT_EQ(3u, handler_.calls.size());
  EXPECT_EQ(1, handler_.calls[0].value);
  EXPECT_EQ(2, handler_.calls[1].value);
  EXPECT_EQ(3, handler_.calls[2].value);
}

TEST_F(FakeKelvaneTest, BeginOutOfMemoryRaisesAndSendsNothing) {
  long points = seam::Sweep("BeginCount", [&](seam::Injection& fault) {
    const size_t before = fake_.calls.size();
    long request = 0;
    fault.Arm();
    const HRESULT hr = domain_->BeginCount(&request);
    if (fault.Disarm() && FAILED(hr)) {
      EXPECT_EQ(E_OUTOFMEMORY, hr);
      EXPECT_EQ(before, fake_.calls.size());
    } else {
      ASSERT_EQ(S_OK, hr);
      fake_.Answer(request, S_OK, L"1");
      EXPECT_TRUE(Wait());
    }
  });
  EXPECT_GE(points, 1);
}

}  // namespace
