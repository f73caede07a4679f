// The commands of a simulated controller, synchronously, through the command
// service and through a bound domain object.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/simulator/SimFixture.h"

namespace {

// Sends synchronous commands and checks the places where an answer can appear: the HRESULT of the
// call, the status and data of the result record, and the error source. A refused command, such as
// an unknown verb, a stray argument or a wrong URL, fails the call; a domain that cannot be read
// leaves the call at S_OK and reports through status and data. The fixture covers a normal, an
// empty and a malformed domain file and a folder where a file is expected. A second controller has
// its own Axes, so a URL naming it points to real data.
class Commands : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteData(L"plant\\Axes", "Axis10\nAxis9\ncaf\xC3\xA9\n");
    WriteData(L"plant\\Empty", "");
    WriteData(L"plant\\Broken", "a\tb\n");
    WriteData(L"other\\Axes", "X\n");
    MakeDataFolder(L"plant\\Folder");
  }
};

TEST_F(Commands, TypeNamesAndNumChildsAnswerOnBothTargets) {
  ComPtr<ITavCommandService> service = Service(L"plant");
  ComPtr<ITavDomainObject> domain = Bind(L"/plant/CONFIG/Axes");
  ASSERT_TRUE(service && domain);
  // Both targets must answer alike. The casts are needed because the elements of a braced list
  // must share one type.
  for (IUnknown* target : {static_cast<IUnknown*>(service.Get()), static_cast<IUnknown*>(domain.Get())}) {
    SendResult r = Send(target, L"Get", L"/plant/CONFIG/Axes", L"TypeNames", L"");
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.status, S_OK);
    EXPECT_EQ(r.vt, VT_BSTR);
    // Each name is followed by a TAB, the last one too, and the names keep the order of the file:
    // Axis10 stays before Axis9. The two bytes C3 A9 in the file are UTF-8 for the single
    // character U+00E9.
    EXPECT_EQ(r.data, L"Axis10\tAxis9\tcaf\u00e9\t");
    r = Send(target, L"Get", L"/plant/CONFIG/Axes", L"NumChilds", nullptr);  // null counts as ""
    EXPECT_EQ(r.status, S_OK);
    EXPECT_EQ(r.data, L"3");
    // The domain object was bound to Axes, yet it answers for Empty: the URL of the command
    // decides, not the one used for binding.
    r = Send(target, L"Get", L"/plant/CONFIG/Empty", L"TypeNames", L"");
    EXPECT_EQ(r.status, S_OK);
    // An empty domain gives an empty string, not a missing value, so a client can tell it from a
    // result without data.
    EXPECT_EQ(r.vt, VT_BSTR);
    EXPECT_EQ(r.data, L"");
    r = Send(target, L"Get", L"/plant/CONFIG/Empty", L"NumChilds", L"");
    EXPECT_EQ(r.data, L"0");
  }
}

TEST_F(Commands, RefusedCommandsFailTheCallWithTheirText) {
  ComPtr<ITavCommandService> service = Service(L"plant");
  ComPtr<ITavDomainObject> domain = Bind(L"/plant/CONFIG/Axes");
  struct Case {
    const wchar_t* verb;
    const wchar_t* url;
    const wchar_t* attribute;
    const wchar_t* argument;
    HRESULT hr;
    const wchar_t* text;
  };
  // Begins with the quote that closes the attribute, so the table rows for unknown commands stop
  // just before it.
  const wchar_t* const known =
      L"\"; the controller knows \"Get\" \"TypeNames\", \"Get\" \"NumChilds\", \"Get\" \"SaveAs\" "
      L"and \"Set\" \"Reset\"; ";
  // Verb and attribute count as a pair and by case: "Get" and "Reset" are each known, but not
  // together, and "get" is unknown. A null attribute or URL reads as empty, and a single space
  // already counts as an argument.
  const Case cases[] = {
      {L"Set", L"/plant/CONFIG/Axes", L"TypeNames", L"", E_NOTIMPL, L"unknown command \"Set\" \"TypeNames"},
      {L"get", L"/plant/CONFIG/Axes", L"TypeNames", L"", E_NOTIMPL, L"unknown command \"get\" \"TypeNames"},
      {L"Get", L"/plant/CONFIG/Axes", L"Reset", L"", E_NOTIMPL, L"unknown command \"Get\" \"Reset"},
      {L"Get", L"/plant/CONFIG/Axes", nullptr, L"", E_NOTIMPL, L"unknown command \"Get\" \""},
      {L"Get", L"/plant/CONFIG/Axes", L"TypeNames", L"x", E_INVALIDARG,
       L"\"Get\" \"TypeNames\" takes no argument, not \"x\"; "},
      {L"Set", L"/plant/CONFIG/Axes", L"Reset", L" ", E_INVALIDARG,
       L"\"Set\" \"Reset\" takes no argument, not \" \"; "},
      {L"Get", L"/other/CONFIG/Axes", L"TypeNames", L"", E_INVALIDARG,
       L"URL \"/other/CONFIG/Axes\" names controller \"other\", but this connection is to "
       L"controller \"plant\"; "},
      {L"Get", L"/plant/CONFIG/Axes/x", L"TypeNames", L"", E_INVALIDARG,
       L"malformed URL \"/plant/CONFIG/Axes/x\": expected /controller/CONFIG/domain; "},
      {L"Get", nullptr, L"TypeNames", L"", E_INVALIDARG,
       L"malformed URL \"\": expected /controller/CONFIG/domain; "},
  };
  for (IUnknown* target : {static_cast<IUnknown*>(service.Get()), static_cast<IUnknown*>(domain.Get())}) {
    for (const Case& c : cases) {
      const SendResult r = Send(target, c.verb, c.url, c.attribute, c.argument);
      EXPECT_EQ(Hex(r.hr), Hex(c.hr)) << c.text;
      std::wstring expected = c.text;
      if (c.hr == E_NOTIMPL) expected += known;
      EXPECT_EQ(r.errorText, expected);
    }
  }
}

TEST_F(Commands, DomainsThatCannotBeReadFailThroughTheStatus) {
  ComPtr<ITavCommandService> service = Service(L"plant");
  const UrlFailure cases[] = {
      {L"/plant/CONFIG/Nosuch", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
       UnknownDomain(L"Nosuch")},
      {L"/plant/CONFIG/Folder", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
       UnknownDomain(L"Folder")},
      {L"/plant/CONFIG/..\\other\\Axes", HRESULT_FROM_WIN32(ERROR_INVALID_NAME),
       L"domain name \"..\\other\\Axes\" contains \"..\"; "},
      {L"/plant/CONFIG/Broken", HRESULT_FROM_WIN32(ERROR_INVALID_DATA),
       L"domain file \"" + DataPath(L"plant\\Broken") +
           L"\" line 1 holds a TAB, which a type name cannot hold; "},
  };
  for (const UrlFailure& c : cases) {
    for (const wchar_t* attribute : {L"TypeNames", L"NumChilds"}) {
      const SendResult r = Send(service.Get(), L"Get", c.url, attribute, L"");
      EXPECT_EQ(r.hr, S_OK);
      EXPECT_EQ(Hex(r.status), Hex(c.status)) << c.url;
      EXPECT_EQ(r.vt, VT_BSTR);
      EXPECT_EQ(r.data, c.text);
    }
  }
}

TEST_F(Commands, ErrorSourceKeepsTheLastFailureOnly) {
  ComPtr<ITavCommandService> service = Service(L"plant");
  EXPECT_EQ(ErrorText(service.Get()), L"<null>");  // no failure yet
  ComPtr<ITavErrorSource> source;
  ASSERT_EQ(service.As(IID_ITavErrorSource, &source), S_OK);
  EXPECT_EQ(source->GetErrorText(nullptr), E_POINTER);
  Send(service.Get(), L"Get", L"/plant/CONFIG/Axes", L"Bogus", L"");
  EXPECT_EQ(Send(service.Get(), L"Get", L"/plant/CONFIG/Axes", L"TypeNames", L"").status, S_OK);
  EXPECT_NE(ErrorText(service.Get()).find(L"\"Bogus\""), std::wstring::npos);  // a success keeps it
  // The next failure replaces the text instead of adding to it, so "Bogus" can no longer be found
  // afterwards.
  EXPECT_EQ(Send(service.Get(), L"Get", L"/x/CONFIG/Axes", L"TypeNames", L"").hr, E_INVALIDARG);
  EXPECT_EQ(ErrorText(service.Get()).find(L"Bogus"), std::wstring::npos);
}

TEST_F(Commands, SyncRequestWithoutResultRecordIsRefused) {
  ComPtr<ITavCommandService> service = Service(L"plant");
  TavInParams rip = {};
  rip.callType = Sync;
  // Verb, URL and attribute are null as well, yet the missing record is what gets reported, so
  // that check comes before the command is examined.
  EXPECT_EQ(service->SendCommand(&rip, nullptr, nullptr, nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(ErrorText(service.Get()), L"no result record; ");
}

TEST_F(Commands, PingTellsWhetherTheControllerIsThere) {
  ComPtr<ITavCommandService> service = Service(L"other");
  EXPECT_EQ(service->Ping(), S_OK);
  // The service was opened while the folder existed. The second Ping notices the loss, so it looks
  // at the disk again instead of trusting what was found on opening.
  std::filesystem::remove_all(DataPath(L"other"));
  EXPECT_EQ(Hex(service->Ping()), Hex(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)));
  EXPECT_EQ(ErrorText(service.Get()), L"controller \"other\" is gone: its folder \"" +
                                          DataPath(L"other") + L"\" no longer exists; ");
}

}  // namespace
