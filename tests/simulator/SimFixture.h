#pragma once
// A private data folder and storage root for each test, the simulator's
// objects made as a client's would be, and one-line command calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "kelvane.h"

// What one SendCommand came to.
struct SendResult {
  HRESULT hr = S_OK;       // SendCommand's own result
  HRESULT status = S_OK;   // the result record's status
  VARTYPE vt = VT_EMPTY;   // the result record's data type
  std::wstring data;       // its string, when VT_BSTR
  std::wstring errorText;  // ITavErrorSource's text after a failed call
};

// A URL that a bind or a command names, and the failure status and text
// that the simulator answers it with: a row of the tables of failing URLs.
struct UrlFailure {
  const wchar_t* url;
  HRESULT status;
  std::wstring text;
};

class SimTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Files below the data folder and the storage root: "ctrl\\Domain".
  std::wstring DataPath(const std::wstring& relative) const { return data_ + L"\\" + relative; }
  std::wstring StoragePath(const std::wstring& relative) const {
    return storage_ + L"\\" + relative;
  }
  void WriteData(const std::wstring& relative, const std::string& bytes);
  void MakeDataFolder(const std::wstring& relative);
  // The simulator's text for a domain that controller "plant" does not have,
  // naming the folders it looked in.
  std::wstring UnknownDomain(const std::wstring& domain) const {
    return L"unknown domain \"" + domain + L"\" of controller \"plant\": its domains are the files in \"" +
           DataPath(L"plant") + L"\" and those saved in \"" + StoragePath(L"plant") + L"\"; ";
  }
  // Every file and folder below `folder`, relative to it, sorted.
  std::vector<std::wstring> Listing(const std::wstring& folder) const;

  ComPtr<ITavControllerObject> Controller(const wchar_t* name, HRESULT expected = S_OK);
  ComPtr<ITavCommandService> Service(const wchar_t* name);
  // BindUrl's result, with the record's status and text in `*result`.
  ComPtr<ITavDomainObject> Bind(const wchar_t* url, SendResult* result = nullptr);

  static SendResult Send(IUnknown* target, const wchar_t* verb, const wchar_t* url,
                         const wchar_t* attribute, const wchar_t* argument,
                         TavInParams* rip = nullptr);
  static std::wstring ErrorText(IUnknown* object);

  std::wstring root_, data_, storage_;
};

// The text of an HRESULT_FROM_WIN32 or other code, for messages.
std::string Hex(HRESULT hr);

// Wide text from UTF-8, for building expectations.
std::wstring Wide(const std::string& utf8);
