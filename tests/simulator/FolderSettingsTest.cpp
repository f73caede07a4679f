// The data folder is never written: a storage setting that is the data
// folder, in any spelling or by another way there, or that lies inside it or
// holds it, makes every controller refuse to open; so does a root folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "com/ScopedBstr.h"
#include "rules/SimulatorSettings.h"
#include "simulator/Folders.h"
#include "simulator/UrlBinder.h"
#include "tests/simulator/SimFixture.h"
#include "tests/support/WinePath.h"

namespace {

const HRESULT kBadPath = HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

std::wstring Slashes(std::wstring text) {
  std::replace(text.begin(), text.end(), L'\\', L'/');
  return text;
}

// The folder as the Z: drive reaches it: under Wine the same place has a
// name on each drive that maps to it. Empty when there is no such form.
std::wstring ThroughDriveZ(const std::wstring& path) {
  typedef char*(CDECL * UnixName)(const wchar_t*);
  const UnixName unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (!unixName) return L"";
  const char* name = unixName(path.c_str());
  if (!name) return L"";
  const std::wstring z = DriveZPath(name);
  HeapFree(GetProcessHeap(), 0, const_cast<char*>(name));
  return z;
}

std::wstring ShortForm(const std::wstring& path) {
  wchar_t shortName[MAX_PATH];
  const DWORD n = GetShortPathNameW(path.c_str(), shortName, MAX_PATH);
  return n && n < MAX_PATH ? std::wstring(shortName) : L"";
}

class FolderSettings : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteData(L"plant\\Axes", "A\n");
  }
  // Opening and binding both refuse, with `text`, and nothing is written.
  void ExpectRefused(const std::wstring& text) {
    const std::vector<std::wstring> data = Listing(data_);
    ComPtr<ITavControllerObject> controller = Controller(L"plant", kBadPath);
    EXPECT_EQ(ErrorText(controller.Get()), text);
    SendResult bound;
    EXPECT_FALSE(Bind(L"/plant/CONFIG/Axes", &bound));
    EXPECT_EQ(bound.hr, S_OK);
    EXPECT_EQ(Hex(bound.status), Hex(kBadPath));
    EXPECT_EQ(bound.data, text);
    EXPECT_EQ(Listing(data_), data) << "the data folder as it was";
  }
};

TEST_F(FolderSettings, StorageThatIsOrLiesInsideTheDataFolderIsRefused) {
  struct Case {
    std::wstring storage;
    std::wstring shown;  // the storage folder as the text names it
  };
  std::vector<Case> cases = {
      {data_, data_},
      {data_ + L"\\", data_},
      {data_ + L"\\\\", data_},
      {Slashes(data_), data_},
      {Upper(data_), Upper(data_)},
      {root_ + L"\\data\\.\\..\\data", data_},
      {root_ + L"\\other\\..\\data", data_},
      {L"\\\\?\\" + data_, data_},
      {data_ + L"\\plant", data_ + L"\\plant"},
      {data_ + L"\\not\\made\\yet", data_ + L"\\not\\made\\yet"},
  };
  // Other ways to the same folder, which only the file system can tell apart.
  const std::wstring z = ThroughDriveZ(data_);
  if (!z.empty()) cases.push_back({z, z});
  const std::wstring shortRoot = ShortForm(root_);
  if (!shortRoot.empty() && shortRoot != root_) {
    cases.push_back({shortRoot + L"\\data", shortRoot + L"\\data"});
  }
  EXPECT_GE(cases.size(), 11u) << "no other drive form and no short form to try";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.storage.begin(), c.storage.end()));
    SetEnvironmentVariableW(rules::kStorageVariable, c.storage.c_str());
    ExpectRefused(L"the storage folder \"" + c.shown + L"\" is the data folder \"" + data_ +
                  L"\" or lies inside it, and the data folder is never written; ");
  }
}

TEST_F(FolderSettings, DataFolderInsideTheStorageIsRefused) {
  for (const std::wstring& storage : {root_, Upper(root_) + L"\\", ThroughDriveZ(root_)}) {
    if (storage.empty()) continue;
    SCOPED_TRACE(std::string(storage.begin(), storage.end()));
    SetEnvironmentVariableW(rules::kStorageVariable, storage.c_str());
    std::wstring shown = storage;
    if (shown.back() == L'\\') shown.pop_back();
    ExpectRefused(L"the data folder \"" + data_ + L"\" lies inside the storage folder \"" + shown +
                  L"\", and the data folder is never written; ");
  }
}

TEST_F(FolderSettings, FoldersBesideEachOtherAreFine) {
  // Names that share a beginning are not inside one another.
  for (const std::wstring& storage : {data_ + L"2", data_ + L".copy", root_ + L"\\dat"}) {
    SetEnvironmentVariableW(rules::kStorageVariable, storage.c_str());
    ComPtr<ITavCommandService> service = Service(L"plant");
    ASSERT_TRUE(service);
    EXPECT_EQ(Send(service.Get(), L"Get", L"/plant/CONFIG/Axes", L"SaveAs",
                   L"-File \"Axes\" -Mode Normal").status,
              S_OK);
    EXPECT_EQ(Listing(storage), (std::vector<std::wstring>{L"plant", L"plant\\Axes"}));
  }
}

TEST_F(FolderSettings, RootFoldersAreRefusedWithTheirSetting) {
  struct Case {
    const wchar_t* variable;
    std::wstring value;
  };
  const Case cases[] = {
      {rules::kStorageVariable, L"\\"},         {rules::kStorageVariable, L"/"},
      {rules::kStorageVariable, L"C:\\"},       {rules::kStorageVariable, L"c:/"},
      {rules::kStorageVariable, L"Z:\\\\"},     {rules::kStorageVariable, L"\\\\?\\C:\\"},
      {rules::kStorageVariable, L"\\\\server\\share"}, {rules::kStorageVariable, L"\\\\server\\share\\"},
      {rules::kStorageVariable, L"C:\\x\\.."}, {rules::kDataVariable, L"\\"},
      {rules::kDataVariable, L"Z:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value.begin(), c.value.end()));
    SetEnvironmentVariableW(rules::kDataVariable, data_.c_str());
    SetEnvironmentVariableW(rules::kStorageVariable, storage_.c_str());
    SetEnvironmentVariableW(c.variable, c.value.c_str());
    ExpectRefused(std::wstring(c.variable) + L" \"" + c.value +
                  L"\" is a root folder; the simulator needs a folder of its own below it; ");
  }
}

}  // namespace
