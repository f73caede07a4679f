// Opening a controller and binding a domain URL: what a client's Init does.
#include <gtest/gtest.h>

#include "com/ScopedBstr.h"
#include "simulator/ControllerObject.h"
#include "simulator/UrlBinder.h"
#include "tests/simulator/SimFixture.h"

namespace {

// Opens controllers by name and binds domain URLs, comparing the code and the exact message of
// each failure. The two steps report differently: a refused InitController fails the call and
// leaves its text in the object's error source, while a URL that cannot be bound still returns
// S_OK and puts code and text into the result record. Only bad arguments to BindUrl itself fail
// that call, and they leave the record untouched. The fixture puts a plain file "loose" next to
// the folder "plant", so that a name can exist in the data folder and still be no controller.
class Binding : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteData(L"plant\\Axes", "A\nB\n");
    WriteData(L"loose", "not a controller\n");
  }
};

TEST_F(Binding, InitControllerOpensOnlyAFolderOfTheDataFolder) {
  Controller(L"plant");
  struct Case {
    const wchar_t* name;
    HRESULT hr;
    std::wstring text;
  };
  // Starts with the quote that closes the name, because each table entry ends right after it:
  // "nosuch" plus this text gives the whole message.
  const std::wstring noFolder = L"\": the data folder \"" + data_ + L"\" has no folder of that name; ";
  const Case cases[] = {
      {L"nosuch", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), L"unknown controller \"nosuch" + noFolder},
      {L"loose", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), L"unknown controller \"loose" + noFolder},
      {L"..", HRESULT_FROM_WIN32(ERROR_INVALID_NAME), L"controller name \"..\" contains \"..\"; "},
      {L"C:\\Windows", HRESULT_FROM_WIN32(ERROR_INVALID_NAME),
       L"controller name \"C:\\Windows\" names a drive; "},
      {nullptr, HRESULT_FROM_WIN32(ERROR_INVALID_NAME), L"controller name is empty; "},
  };
  for (const Case& c : cases) {
    ComPtr<ITavControllerObject> controller = Controller(c.name, c.hr);
    // Has to be read before CreateServiceObject, whose own failure replaces this text with the one
    // checked at the end of the loop.
    EXPECT_EQ(ErrorText(controller.Get()), c.text);
    ComPtr<IUnknown> bso;
    // A failed InitController leaves the object unopened rather than half open, so it hands out no
    // service.
    EXPECT_EQ(controller->CreateServiceObject(bso.Receive()), E_UNEXPECTED);
    EXPECT_FALSE(bso);
    EXPECT_EQ(ErrorText(controller.Get()), L"no controller is open: InitController first; ");
  }
}

TEST_F(Binding, ControllerObjectStaysWithItsController) {
  ComPtr<ITavControllerObject> controller = Controller(L"plant");
  // The folder "other" really exists, so the refusal below comes from the object being open
  // already and not from an unknown name.
  MakeDataFolder(L"other");
  ScopedBstr same, other;
  same.Assign(L"plant");
  other.Assign(L"other");
  // Opening the same controller again is accepted and changes nothing; only a different name is
  // refused.
  EXPECT_EQ(controller->InitController(same.Get()), S_OK);
  EXPECT_EQ(controller->InitController(other.Get()), E_UNEXPECTED);
  EXPECT_EQ(ErrorText(controller.Get()),
            L"the controller object is already open for controller \"plant\"; ");
  EXPECT_EQ(controller->CreateServiceObject(nullptr), E_POINTER);
  ComPtr<IUnknown> first, second;
  ASSERT_EQ(controller->CreateServiceObject(first.Receive()), S_OK);
  ASSERT_EQ(controller->CreateServiceObject(second.Receive()), S_OK);
  EXPECT_NE(first.Get(), second.Get());  // a new service each time
  ComPtr<ITavCommandService> service;
  EXPECT_EQ(first.As(IID_ITavCommandService, &service), S_OK);
}

TEST_F(Binding, BindUrlGivesADomainObjectOnlyForAnExistingDomain) {
  SendResult r;
  ComPtr<ITavDomainObject> domain = Bind(L"/plant/CONFIG/Axes", &r);
  EXPECT_EQ(r.hr, S_OK);
  EXPECT_EQ(r.status, S_OK);
  EXPECT_EQ(r.vt, VT_EMPTY);
  ASSERT_TRUE(domain);
  EXPECT_EQ(Send(domain.Get(), L"Get", L"/plant/CONFIG/Axes", L"NumChilds", L"").data, L"2");

  const UrlFailure cases[] = {
      {L"/plant/CONFIG/Nosuch", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
       UnknownDomain(L"Nosuch")},
      {L"/nosuch/CONFIG/Axes", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
       L"unknown controller \"nosuch\": the data folder \"" + data_ +
           L"\" has no folder of that name; "},
      {L"/plant/CONFIG/CON", HRESULT_FROM_WIN32(ERROR_INVALID_NAME),
       L"domain name \"CON\" is a device name; "},
      {L"plant/CONFIG/Axes", E_INVALIDARG,
       L"malformed URL \"plant/CONFIG/Axes\": expected /controller/CONFIG/domain; "},
      {L"/plant/config/Axes", E_INVALIDARG,
       L"malformed URL \"/plant/config/Axes\": expected /controller/CONFIG/domain; "},
      {L"//CONFIG/Axes", E_INVALIDARG,
       L"malformed URL \"//CONFIG/Axes\": expected /controller/CONFIG/domain; "},
      {L"/plant/CONFIG/", E_INVALIDARG,
       L"malformed URL \"/plant/CONFIG/\": expected /controller/CONFIG/domain; "},
  };
  for (const UrlFailure& c : cases) {
    domain = Bind(c.url, &r);
    EXPECT_EQ(r.hr, S_OK) << c.url;
    EXPECT_EQ(Hex(r.status), Hex(c.status)) << c.url;
    EXPECT_EQ(r.vt, VT_BSTR);
    EXPECT_EQ(r.data, c.text);
    EXPECT_FALSE(domain);
  }
}

TEST_F(Binding, BindUrlRefusesBadArgumentsAndLeavesTheRecord) {
  ComPtr<ITavUrlBinder> binder;
  ASSERT_EQ(CTavUrlBinder::CreateInstance(nullptr, IID_ITavUrlBinder, binder.ReceiveVoid()), S_OK);
  ScopedBstr url;
  url.Assign(L"/plant/CONFIG/Axes");
  TavOutParams out = {};
  // An arbitrary mark: finding 7 again after the refused calls proves that none of them wrote to
  // the record.
  out.status = 7;
  // Starts as a non-null pointer, so that finding null afterwards proves the refused call cleared
  // it.
  void* object = &out;
  EXPECT_EQ(binder->BindUrl(0, &out, url.Get(), IID_ITavDomainObject, nullptr), E_POINTER);
  EXPECT_EQ(binder->BindUrl(0, nullptr, url.Get(), IID_ITavDomainObject, &object), E_POINTER);
  EXPECT_EQ(object, nullptr);
  // The first argument has to be 0; anything else tried here is refused before the URL is looked
  // at, as the untouched record shows.
  EXPECT_EQ(binder->BindUrl(1, &out, url.Get(), IID_ITavDomainObject, &object), E_INVALIDARG);
  EXPECT_EQ(binder->BindUrl(0, &out, url.Get(), IID_IDispatch, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(out.status, 7);
  EXPECT_EQ(out.data.vt, VT_EMPTY);
  // Any interface of the domain object may be asked for.
  ComPtr<ITavErrorSource> source;
  EXPECT_EQ(binder->BindUrl(0, &out, url.Get(), IID_ITavErrorSource, source.ReceiveVoid()), S_OK);
  EXPECT_EQ(out.status, S_OK);
  EXPECT_TRUE(source);
}

}  // namespace
