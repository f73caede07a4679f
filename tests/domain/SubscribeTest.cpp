// Subscribe and Unsubscribe: the call-parameter check, then E_NOTIMPL, also
// to the caller's callback; the same before and after Init.
#include <functional>
#include <string>

#include "tests/domain/DomainTest.h"

namespace {

// A start value for the cookie, which the methods must leave alone. The tests reach the component
// through its second interface, queried in SetUp, and run one shared sequence of calls on both
// methods, once without Init and once after it. Equal results in both runs show that
// initialisation plays no part.
constexpr unsigned long kCookie = 0xC00C1E;

class SubscribeTest : public DomainTest {
 protected:
  void SetUp() override {
    DomainTest::SetUp();
    ASSERT_EQ(S_OK, kelvane_->QueryInterface(IID_ITavSubscribe, subscribe_.ReceiveVoid()));
  }
  void TearDown() override {
    // Released before the base class tears down. As a member it would otherwise hold its reference
    // on the component until the fixture's destructor, which runs after TearDown.
    subscribe_.Reset();
    DomainTest::TearDown();
  }

  struct Method {
    const char* name;
    // A std::function and not a plain pointer, because the Subscribe entry captures this to reach
    // cookie_.
    std::function<HRESULT(ITavSubscribe*, TavInParams*)> call;
    const wchar_t* mismatchTrace;
  };
  std::vector<Method> Methods() {
    return {
        {"Subscribe",
         [this](ITavSubscribe* s, TavInParams* prin) {
           TavEventParams events{nullptr, nullptr, 1, 2, 3, NoData};
           return s->Subscribe(prin, &events, &cookie_);
         },
         L":KelvaneImpl[456]; "},
        {"Unsubscribe", [](ITavSubscribe* s, TavInParams* prin) { return s->Unsubscribe(prin, 99); },
         L":KelvaneImpl[469]; "},
    };
  }
  void CheckBothMethods();

  ComPtr<ITavSubscribe> subscribe_;
  unsigned long cookie_ = kCookie;
};

void SubscribeTest::CheckBothMethods() {
  for (const Method& m : Methods()) {
    SCOPED_TRACE(m.name);
    // Set again for each method, since the mismatch checks at the end of the previous pass leave
    // their own trace.
    SetTrace(L"earlier");
    EXPECT_EQ(E_NOTIMPL, m.call(subscribe_.Get(), nullptr));
    TavInParams noCallback{nullptr, nullptr, Sync, 0, 0, 0, 0};  // riid not looked at
    EXPECT_EQ(E_NOTIMPL, m.call(subscribe_.Get(), &noCallback));
    EXPECT_EQ(L"earlier", Trace());

    FakeCallback callback;
    callback.onResultReturns = E_FAIL;  // changes nothing
    TavInParams prin = callback.Request(Async, 21);
    EXPECT_EQ(E_NOTIMPL, m.call(subscribe_.Get(), &prin));
    ASSERT_NO_FATAL_FAILURE(ExpectToldOnce(callback, E_NOTIMPL, L"earlier", 21));
    EXPECT_EQ(L"earlier", Trace());

    GUID other = IID_ITavSubscribe;
    for (GUID* riid : {&other, static_cast<GUID*>(nullptr)}) {
      // Only the identifier changes; the callback stays set. Without a callback, a null identifier
      // was accepted above.
      prin.riid = riid;
      EXPECT_EQ(E_INVALIDARG, m.call(subscribe_.Get(), &prin));
      EXPECT_EQ(m.mismatchTrace, Trace());
    }
    // Still the one call from the matching request: a request with a wrong identifier is refused
    // without telling the callback.
    EXPECT_EQ(1, callback.Calls());
  }
  EXPECT_EQ(kCookie, cookie_);
  EXPECT_TRUE(fake_.Sent().empty());
}

TEST_F(SubscribeTest, BeforeInit) { CheckBothMethods(); }

TEST_F(SubscribeTest, AfterInit) {
  InitOk();
  CheckBothMethods();
}

}  // namespace
