// The shared fixtures themselves: the fake controller is found by the real
// CoCreateInstance in both apartment kinds, answers each command as its
// responder says, and the debugger capture sees each OutputDebugStringW call
// as one piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "kelvane.h"
#include "tests/support/DebugOutputCapture.h"
#include "tests/support/FakeCallback.h"
#include "tests/support/FakeController.h"

namespace {

// The parameter is the COINIT flag handed to the FakeController constructor, so the same body runs
// once in each apartment kind.
class FixtureApartment : public testing::TestWithParam<DWORD> {};

TEST_P(FixtureApartment, CoCreateInstanceWithContext23FindsTheFakes) {
  FakeController fake(GetParam());
  ASSERT_TRUE(fake.Registered());
  {
    // The inner scope releases both pointers before the counts are checked. Locals are destroyed
    // in reverse order, so the binder goes first, and the expected events end with the binder
    // freed and then the OB.
    ComPtr<ITavControllerObject> ob;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_TavControllerObject, nullptr, 23,
                                     IID_ITavControllerObject, ob.ReceiveVoid()));
    ComPtr<ITavUrlBinder> binder;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_TavUrlBinder, nullptr, 23, IID_ITavUrlBinder,
                                     binder.ReceiveVoid()));
    EXPECT_EQ(2, fake.LiveObjects());
  }
  EXPECT_EQ(0, fake.LiveObjects());
  EXPECT_EQ(0, fake.OverReleases());
  EXPECT_EQ((std::vector<std::wstring>{L"OB created", L"Binder created", L"Binder freed",
                                       L"OB freed"}),
            fake.Events());
}

INSTANTIATE_TEST_SUITE_P(Apartments, FixtureApartment,
                         testing::Values(COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED));

// The fake's command service, reached as the component reaches it.
ComPtr<ITavCommandService> ServiceOf() {
  // The OB and the BSO are released on return, so the caller's service pointer is the only
  // reference this function passes on. A failure at any step yields an empty pointer, which
  // callers must test.
  ComPtr<ITavControllerObject> ob;
  CoCreateInstance(CLSID_TavControllerObject, nullptr, 23, IID_ITavControllerObject,
                   ob.ReceiveVoid());
  ComPtr<IUnknown> bso;
  ComPtr<ITavCommandService> service;
  // The order matters: ob is tested before it is used, and bso is tested even after success.
  if (ob && SUCCEEDED(ob->CreateServiceObject(bso.Receive())) && bso)
    bso->QueryInterface(IID_ITavCommandService, service.ReceiveVoid());
  return service;
}

// Two results are kept apart: hr is what SendCommand returned, while out.status came with the
// answer. Command "two" below gives S_OK in the first and 0x80040778 in the second.
struct Sent {
  HRESULT hr;
  TavOutParams out;
};

// The caller owns any string left in out.data and must clear it.
Sent SendTo(ITavCommandService* service, TavInParams* rip, const wchar_t* attribute) {
  ScopedBstr verb, url, name, argument;
  verb.Assign(L"Get");
  url.Assign(L"/ctrl/CONFIG/dom");
  name.Assign(attribute);
  argument.Assign(L"");
  // Zeroed out-parameters start as VT_EMPTY, so an untouched answer can be told from a written
  // one.
  Sent sent{E_UNEXPECTED, {}};
  sent.hr = service->SendCommand(rip, &sent.out, verb.Get(), url.Get(), name.Get(), argument.Get());
  return sent;
}

// The length comes from the BSTR itself, so text with an embedded null keeps all its characters. A
// null BSTR gives a marker, which keeps it distinct from an empty string.
std::wstring TextOf(const VARIANT& v) {
  if (v.vt != VT_BSTR) return L"<not a string>";
  return v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : L"<null>";
}

TEST(FakeResponder, AnswersEachCommandAsItsResponderSays) {
  FakeController fake;
  ASSERT_TRUE(fake.Registered());
  // Answers are taken by position, so this list and the SendTo calls below must stay in step, four
  // of each.
  std::vector<fake::Answer> answers = {
      fake::Answer::Failure(static_cast<HRESULT>(0x80040777)),
      fake::Answer::Text(static_cast<HRESULT>(0x80040778), L"a\0b", 3),
      fake::Answer::Text(S_OK, L"now", 3),
      fake::Answer::Text(S_OK, L"sync", 4),
  };
  // Both answers ask for the callback, but only the third command is asynchronous; the fourth
  // shows that a synchronous request still gets its answer in out.
  answers[2].delivery = answers[3].delivery = fake::Delivery::kCallbackNow;
  size_t next = 0;
  std::vector<std::wstring> attributes;
  fake.respond = [&](const fake::Command& command) {
    attributes.push_back(command.attribute);
    EXPECT_EQ(fake::Kind::kService, command.target);
    return answers[next++];
  };
  FakeCallback callback;
  {
    ComPtr<ITavCommandService> service = ServiceOf();
    ASSERT_TRUE(service);
    TavInParams async = callback.Request(Async, 7), sync = callback.Request(Sync, 8);

    Sent refused = SendTo(service.Get(), &sync, L"one");
    EXPECT_EQ(static_cast<HRESULT>(0x80040777), refused.hr);
    EXPECT_EQ(VT_EMPTY, refused.out.data.vt);

    Sent answered = SendTo(service.Get(), &sync, L"two");
    EXPECT_EQ(S_OK, answered.hr);
    EXPECT_EQ(static_cast<HRESULT>(0x80040778), answered.out.status);
    // The explicit length 3 is needed: built from the pointer alone, the expected string would end
    // after "a".
    EXPECT_EQ(std::wstring(L"a\0b", 3), TextOf(answered.out.data));
    VariantClear(&answered.out.data);

    Sent called = SendTo(service.Get(), &async, L"three");
    EXPECT_EQ(S_OK, called.hr);
    EXPECT_EQ(VT_EMPTY, called.out.data.vt) << "an accepted request's answer goes to its callback";
    ASSERT_EQ(1, callback.Calls()) << "before SendCommand returned";
    EXPECT_EQ(L"now", callback.Last().text);
    EXPECT_EQ(7u, callback.Last().userDef);
    // The sending thread itself runs the callback, so the count above can be checked without
    // waiting.
    EXPECT_EQ(GetCurrentThreadId(), callback.Last().thread);

    Sent synchronous = SendTo(service.Get(), &sync, L"four");
    EXPECT_EQ(S_OK, synchronous.hr);
    EXPECT_EQ(L"sync", TextOf(synchronous.out.data));
    VariantClear(&synchronous.out.data);
    EXPECT_EQ(1, callback.Calls()) << "a synchronous request's answer is no callback";
  }
  EXPECT_EQ((std::vector<std::wstring>{L"one", L"two", L"three", L"four"}), attributes);
  ASSERT_EQ(4u, fake.Sent().size());
  EXPECT_EQ(L"three", fake.SentAt(2).attribute);
  // Checked only after the inner scope has released the service.
  EXPECT_EQ(0, fake.LiveObjects());
  EXPECT_EQ(1, callback.Refs());
}

TEST(FakeResponder, DeliversLaterFromAnotherThreadAfterItsDelay) {
  FakeController fake;
  ASSERT_TRUE(fake.Registered());
  fake.respond = [](const fake::Command&) {
    fake::Answer later = fake::Answer::Text(static_cast<HRESULT>(0x80040779), L"later", 5);
    later.delivery = fake::Delivery::kCallbackLater;
    later.delayMs = 30;
    return later;
  };
  FakeCallback callback;
  {
    ComPtr<ITavCommandService> service = ServiceOf();
    ASSERT_TRUE(service);
    TavInParams async = callback.Request(Async, 9);
    LARGE_INTEGER start, end, frequency;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    Sent accepted = SendTo(service.Get(), &async, L"NumChilds");
    EXPECT_EQ(S_OK, accepted.hr);
    EXPECT_EQ(VT_EMPTY, accepted.out.data.vt);
    // Fatal on timeout, because the checks on the last call below need one to have arrived.
    ASSERT_TRUE(callback.WaitForCalls(1, 10000));
    QueryPerformanceCounter(&end);
    // Multiplying before dividing keeps the milliseconds: 300000 ticks at 10000000 per second give
    // 30, while dividing first would give 0.
    EXPECT_GE((end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart, 30);
  }
  // The callback being heard does not mean the delivery has finished; its reference may still be
  // held, so the counts below wait for it.
  fake.WaitForDeliveries();
  const CallbackResult heard = callback.Last();
  EXPECT_EQ(static_cast<HRESULT>(0x80040779), heard.status);
  EXPECT_EQ(L"later", heard.text);
  EXPECT_EQ(9u, heard.userDef);
  EXPECT_NE(GetCurrentThreadId(), heard.thread);
  EXPECT_EQ(1, callback.Calls());
  EXPECT_EQ(1, callback.Refs()) << "the delivery gave back its reference";
  EXPECT_EQ(0, fake.LiveObjects());
}

TEST(DebugOutputCaptureTest, OnePiecePerCall) {
  DebugOutputCapture capture;
  // One text ends in a newline and the other does not, so pieces split or joined at line ends
  // would fail the comparison.
  OutputDebugStringW(L"first\n");
  OutputDebugStringW(L".\\KelvaneImpl");
  EXPECT_EQ((std::vector<std::wstring>{L"first\n", L".\\KelvaneImpl"}), capture.Pieces());
}

}  // namespace
