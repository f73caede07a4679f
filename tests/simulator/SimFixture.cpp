#include "tests/simulator/SimFixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "com/ScopedBstr.h"
#include "rules/SimulatorSettings.h"
#include "simulator/ControllerObject.h"
#include "simulator/Folders.h"
#include "simulator/UrlBinder.h"

namespace fs = std::filesystem;

// Tests compare these texts rather than raw numbers, so that a mismatch prints both codes in hex.
// S_OK becomes "0x00000000", ten characters that fit the buffer with their terminator.
std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

// The first call only measures and the second fills. The length is passed explicitly, so NUL
// characters inside the text survive and no terminator is counted; empty input measures 0 and
// gives an empty string.
std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
  return wide;
}

void SimTest::SetUp() {
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  static int counter = 0;
  root_ = std::wstring(temp) + L"tavsim-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(++counter);
  fs::remove_all(root_);
  data_ = root_ + L"\\data";
  storage_ = root_ + L"\\storage";
  fs::create_directories(data_);
  SetEnvironmentVariableW(rules::kDataVariable, data_.c_str());
  SetEnvironmentVariableW(rules::kStorageVariable, storage_.c_str());
}

void SimTest::TearDown() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
  SetEnvironmentVariableW(rules::kDataVariable, nullptr);
  SetEnvironmentVariableW(rules::kStorageVariable, nullptr);
}

// Binary mode keeps line feeds and byte-order marks exactly as given. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void SimTest::WriteData(const std::wstring& relative, const std::string& bytes) {
  const fs::path path(DataPath(relative));
  fs::create_directories(path.parent_path());
  FILE* file = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

void SimTest::MakeDataFolder(const std::wstring& relative) { fs::create_directories(DataPath(relative)); }

std::vector<std::wstring> SimTest::Listing(const std::wstring& folder) const {
  std::vector<std::wstring> names;
  std::error_code error;
  if (!fs::exists(folder, error)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.push_back(fs::relative(entry.path(), folder).wstring());
  }
  // Directory order is unspecified, so sorting makes lists comparable. The order is by character
  // code: "plant\\Kept" comes before "plant\\~tavsim-77-9.tmp".
  std::sort(names.begin(), names.end());
  return names;
}

// The controller is returned even when InitController fails as expected, so that a test can still
// ask it for its error text.
ComPtr<ITavControllerObject> SimTest::Controller(const wchar_t* name, HRESULT expected) {
  ComPtr<ITavControllerObject> controller;
  EXPECT_EQ(CTavControllerObject::CreateInstance(nullptr, IID_ITavControllerObject,
                                                 controller.ReceiveVoid()),
            S_OK);
  ScopedBstr bstr;
  bstr.Assign(name);
  EXPECT_EQ(Hex(controller->InitController(bstr.Get())), Hex(expected));
  return controller;
}

ComPtr<ITavCommandService> SimTest::Service(const wchar_t* name) {
  ComPtr<ITavControllerObject> controller = Controller(name);
  ComPtr<IUnknown> bso;
  EXPECT_EQ(controller->CreateServiceObject(bso.Receive()), S_OK);
  ComPtr<ITavCommandService> service;
  if (bso) {
    EXPECT_EQ(bso.As(IID_ITavCommandService, &service), S_OK);
  }
  return service;
}

ComPtr<ITavDomainObject> SimTest::Bind(const wchar_t* url, SendResult* result) {
  ComPtr<ITavUrlBinder> binder;
  EXPECT_EQ(CTavUrlBinder::CreateInstance(nullptr, IID_ITavUrlBinder, binder.ReceiveVoid()), S_OK);
  ScopedBstr bstr;
  bstr.Assign(url);
  TavOutParams out = {};
  ComPtr<ITavDomainObject> domain;
  SendResult local;
  // Results go straight to the caller's record if there is one. A failed bind is recorded, not
  // reported as a test failure, since some tests expect it.
  SendResult& r = result ? *result : local;
  r.hr = binder->BindUrl(0, &out, bstr.Get(), IID_ITavDomainObject, domain.ReceiveVoid());
  r.status = out.status;
  r.vt = out.data.vt;
  if (out.data.vt == VT_BSTR && out.data.bstrVal) r.data = out.data.bstrVal;
  VariantClear(&out.data);
  return domain;
}

// The command service is tried first, so an object that offers both interfaces is driven through
// that one. The zeroed record starts as VT_EMPTY, which leaves VariantClear nothing to free if the
// call writes no data.
SendResult SimTest::Send(IUnknown* target, const wchar_t* verb, const wchar_t* url,
                         const wchar_t* attribute, const wchar_t* argument, TavInParams* rip) {
  ScopedBstr v, u, a, g;
  v.Assign(verb);
  u.Assign(url);
  a.Assign(attribute);
  g.Assign(argument);
  TavOutParams out = {};
  SendResult r;
  ComPtr<ITavCommandService> service;
  ComPtr<ITavDomainObject> domain;
  if (SUCCEEDED(target->QueryInterface(IID_ITavCommandService, service.ReceiveVoid()))) {
    r.hr = service->SendCommand(rip, &out, v.Get(), u.Get(), a.Get(), g.Get());
  } else if (SUCCEEDED(target->QueryInterface(IID_ITavDomainObject, domain.ReceiveVoid()))) {
    r.hr = domain->SendCommand(rip, &out, v.Get(), u.Get(), a.Get(), g.Get());
  } else {
    ADD_FAILURE() << "not a command target";
  }
  r.status = out.status;
  r.vt = out.data.vt;
  if (out.data.vt == VT_BSTR && out.data.bstrVal) r.data = out.data.bstrVal;
  // This frees the string, so its text has to be copied into the result first.
  VariantClear(&out.data);
  // Only a failed HRESULT fetches the text. A call that succeeds with a failed status leaves
  // errorText empty.
  if (FAILED(r.hr)) r.errorText = ErrorText(target);
  return r;
}

// The two markers keep apart an object without ITavErrorSource and one that has it but gave no
// string.
std::wstring SimTest::ErrorText(IUnknown* object) {
  ComPtr<ITavErrorSource> source;
  if (FAILED(object->QueryInterface(IID_ITavErrorSource, source.ReceiveVoid()))) return L"<none>";
  ScopedBstr text;
  source->GetErrorText(text.Receive());
  return text ? std::wstring(text.Get()) : L"<null>";
}
