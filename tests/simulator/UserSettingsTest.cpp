// The user's own settings of the simulator, under HKEY_CURRENT_USER: they
// apply when no variable is set, a variable beats them, and every value that
// a hostile or careless hand can leave there is refused with a text that
// names the setting, or read as not set. Each test maps HKEY_CURRENT_USER
// of this process onto a key of its own, so that tests running beside it in
// the same prefix never meet what it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/ScopedBstr.h"
#include "rules/SimulatorSettings.h"
#include "simulator/ControllerObject.h"
#include "simulator/Folders.h"
#include "simulator/UserSettings.h"
#include "tests/simulator/SimFixture.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/RegistrySeam.h"
#include "tests/support/Sweep.h"

namespace {

const HRESULT kBadPath = HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);
const HRESULT kTooLong = HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
const wchar_t kRootRule[] = L"\" is a root folder; the simulator needs a folder of its own below it; ";

class UserSettings : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteData(L"plant\\Axes", "A\nB\n");
    own_ = L"Software\\Kelvane Tests\\simulator-" + std::to_wstring(GetCurrentProcessId());
    HKEY own = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, own_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &own, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, own), ERROR_SUCCESS);
    RegCloseKey(own);
    SetEnvironmentVariableW(rules::kDataVariable, nullptr);
    SetEnvironmentVariableW(rules::kStorageVariable, nullptr);
  }
  void TearDown() override {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, own_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Kelvane Tests");  // once no other test has a key there
    SimTest::TearDown();
  }

  // Writes the value `name` of the settings key as it is given, bytes and all.
  static void SetRaw(const wchar_t* name, DWORD type, const void* bytes, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, rules::kUserSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(bytes), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static void Set(const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ) {
    SetRaw(name, type, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }

  // Saves plant's Axes as "copy"; true when the copy landed in `storage`.
  bool SavedInto(const std::wstring& storage) {
    ComPtr<ITavCommandService> service = Service(L"plant");
    if (!service) return false;
    const SendResult saved =
        Send(service.Get(), L"Get", L"/plant/CONFIG/Axes", L"SaveAs", L"-File \"copy\" -Mode Normal");
    EXPECT_EQ(Hex(saved.status), Hex(S_OK)) << std::string(saved.data.begin(), saved.data.end());
    return GetFileAttributesW((storage + L"\\plant\\copy").c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  // Opening plant fails with `hr` and exactly `text`.
  void ExpectRefused(HRESULT hr, const std::wstring& text) {
    ComPtr<ITavControllerObject> controller = Controller(L"plant", hr);
    EXPECT_EQ(ErrorText(controller.Get()), text);
  }

  std::wstring own_;
};

TEST_F(UserSettings, ApplyWhenNoVariableIsSet) {
  Set(L"DataFolder", data_);
  Set(L"StorageFolder", storage_);
  EXPECT_TRUE(SavedInto(storage_));
}

TEST_F(UserSettings, AVariableBeatsTheUserSetting) {
  const std::wstring other = root_ + L"\\other";
  Set(L"DataFolder", root_ + L"\\nodata");
  Set(L"StorageFolder", other);
  SetEnvironmentVariableW(rules::kDataVariable, data_.c_str());
  SetEnvironmentVariableW(rules::kStorageVariable, storage_.c_str());
  EXPECT_TRUE(SavedInto(storage_));
  EXPECT_EQ(GetFileAttributesW(other.c_str()), INVALID_FILE_ATTRIBUTES) << "the setting was used";
}

TEST_F(UserSettings, ExpandableValuesTakeThisProcesssEnvironment) {
  SetEnvironmentVariableW(L"KELVANE_TEST_ROOT", root_.c_str());
  Set(L"DataFolder", L"%KELVANE_TEST_ROOT%\\data", REG_EXPAND_SZ);
  Set(L"StorageFolder", L"%KELVANE_TEST_ROOT%\\storage", REG_EXPAND_SZ);
  EXPECT_TRUE(SavedInto(storage_));
  SetEnvironmentVariableW(L"KELVANE_TEST_ROOT", nullptr);
}

TEST_F(UserSettings, TextsWithoutTheirNullOrWithAnOddByteAreReadToTheirEnd) {
  // No terminating null, then an odd byte after the last character, then a
  // null inside: each reads as the folder up to its end or its first null.
  SetRaw(L"DataFolder", REG_SZ, data_.c_str(), static_cast<DWORD>(data_.size() * sizeof(wchar_t)));
  SetRaw(L"StorageFolder", REG_SZ, storage_.c_str(), static_cast<DWORD>(storage_.size() * sizeof(wchar_t) + 1));
  EXPECT_TRUE(SavedInto(storage_));
  const std::wstring inner = root_ + L"\\inner";
  const std::wstring withNull = inner + std::wstring(1, L'\0') + L"ignored";
  SetRaw(L"StorageFolder", REG_SZ, withNull.c_str(), static_cast<DWORD>((withNull.size() + 1) * sizeof(wchar_t)));
  EXPECT_TRUE(SavedInto(inner));
}

TEST_F(UserSettings, AnEmptyValueIsNotSet) {
  Set(L"DataFolder", L"");
  SetRaw(L"StorageFolder", REG_SZ, L"", 0);
  // The default data folder beside this program, which is not there.
  wchar_t program[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  ASSERT_GT(length, 0u);
  std::wstring folder(program, length);
  folder.erase(folder.find_last_of(L'\\'));
  ExpectRefused(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
                L"unknown controller \"plant\": the data folder \"" + folder + L"\\tavsim-data\" does not exist; ");
}

TEST_F(UserSettings, HostileValuesAreRefusedNamingTheSetting) {
  const DWORD number = 7;
  const wchar_t multi[] = L"C:\\a\0C:\\b\0";
  const std::wstring longest(rules::kLongestSetting + 1, L'a');
  struct Case {
    const char* what;
    const wchar_t* name;
    DWORD type;
    std::wstring text;         // REG_SZ or REG_EXPAND_SZ text; else `bytes`
    const void* bytes;
    DWORD size;
    HRESULT hr;
    std::wstring error;
  };
  const std::wstring notText =
      L" is not a text (REG_SZ or REG_EXPAND_SZ); the simulator takes a folder's path there; ";
  const std::wstring tooLong = L" is longer than a path can be (32767 characters); ";
  const std::wstring kRelativeRule = L"\" is not a full path; the simulator takes one folder for every process there; ";
  const std::vector<Case> cases = {
      {"a number", L"DataFolder", REG_DWORD, L"", &number, sizeof(number), kBadPath,
       std::wstring(rules::kDataSetting) + notText},
      {"bytes", L"StorageFolder", REG_BINARY, L"", "C:\\x", 4, kBadPath, std::wstring(rules::kStorageSetting) + notText},
      {"a list", L"StorageFolder", REG_MULTI_SZ, L"", multi, sizeof(multi), kBadPath,
       std::wstring(rules::kStorageSetting) + notText},
      {"no data at all", L"DataFolder", REG_NONE, L"", nullptr, 0, kBadPath, std::wstring(rules::kDataSetting) + notText},
      {"a root", L"DataFolder", REG_SZ, L"C:\\", nullptr, 0, kBadPath,
       std::wstring(rules::kDataSetting) + L" \"C:\\" + kRootRule},
      {"a root by expansion", L"StorageFolder", REG_EXPAND_SZ, L"%SystemDrive%\\", nullptr, 0, kBadPath,
       std::wstring(rules::kStorageSetting) + L" \"C:\\" + kRootRule},
      {"a relative path", L"DataFolder", REG_SZ, L"data\\here", nullptr, 0, kBadPath,
       std::wstring(rules::kDataSetting) + L" \"data\\here" + kRelativeRule},
      {"a variable that is not there", L"StorageFolder", REG_EXPAND_SZ, L"%KELVANE_NO_SUCH%\\x", nullptr, 0, kBadPath,
       std::wstring(rules::kStorageSetting) + L" \"%KELVANE_NO_SUCH%\\x" + kRelativeRule},
      {"a relative path behind a long-path prefix", L"DataFolder", REG_SZ, L"//?/x", nullptr, 0, kBadPath,
       std::wstring(rules::kDataSetting) + L" \"//?/x" + kRelativeRule},
      {"a folder of the current drive", L"StorageFolder", REG_SZ, L"\\x", nullptr, 0, kBadPath,
       std::wstring(rules::kStorageSetting) + L" \"\\x" + kRelativeRule},
      {"a share", L"StorageFolder", REG_SZ, L"\\\\server\\share", nullptr, 0, kBadPath,
       std::wstring(rules::kStorageSetting) + L" \"\\\\server\\share" + kRootRule},
      {"the data folder", L"StorageFolder", REG_SZ, data_, nullptr, 0, kBadPath,
       L"the storage folder \"" + data_ + L"\" is the data folder \"" + data_ +
           L"\" or lies inside it, and the data folder is never written; "},
      {"above the data folder", L"StorageFolder", REG_SZ, root_, nullptr, 0, kBadPath,
       L"the data folder \"" + data_ + L"\" lies inside the storage folder \"" + root_ +
           L"\", and the data folder is never written; "},
      {"very long", L"DataFolder", REG_SZ, longest, nullptr, 0, kTooLong, std::wstring(rules::kDataSetting) + tooLong},
      {"very long once expanded", L"StorageFolder", REG_EXPAND_SZ, L"%KELVANE_TEST_LONG%", nullptr, 0, kTooLong,
       std::wstring(rules::kStorageSetting) + tooLong},
  };
  SetEnvironmentVariableW(L"KELVANE_TEST_LONG", std::wstring(20000, L'b').c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set(L"DataFolder", data_);
    Set(L"StorageFolder", storage_);
    if (c.type == REG_SZ || c.type == REG_EXPAND_SZ) {
      // Twice the variable's text, once expanded, is past the limit.
      const std::wstring text = c.text == L"%KELVANE_TEST_LONG%" ? c.text + c.text : c.text;
      Set(c.name, text, c.type);
    } else {
      SetRaw(c.name, c.type, c.bytes, c.size);
    }
    ExpectRefused(c.hr, c.error);
  }
  SetEnvironmentVariableW(L"KELVANE_TEST_LONG", nullptr);
}

TEST_F(UserSettings, AKeyThatCannotBeReadIsAFailureNamingTheSetting) {
  Set(L"StorageFolder", storage_);
  SetEnvironmentVariableW(rules::kDataVariable, data_.c_str());
  const seam::RegistryOpenFailure refused(L"Software\\Kelvane\\Simulator", ERROR_ACCESS_DENIED);
  ExpectRefused(E_ACCESSDENIED, std::wstring(L"cannot read the simulator's setting ") + rules::kStorageSetting + L"; ");
  EXPECT_GE(refused.Refused(), 1);
}

TEST_F(UserSettings, OpeningFailsWithOutOfMemoryAtEveryAllocation) {
  SetEnvironmentVariableW(L"KELVANE_TEST_ROOT", root_.c_str());
  Set(L"DataFolder", data_);
  Set(L"StorageFolder", L"%KELVANE_TEST_ROOT%\\storage", REG_EXPAND_SZ);
  ScopedBstr name;
  name.Assign(L"plant");
  seam::Sweep("opening a controller with the user's settings", [&](seam::Injection& fault) {
    ComPtr<ITavControllerObject> controller;
    fault.Arm();
    HRESULT hr = CTavControllerObject::CreateInstance(nullptr, IID_ITavControllerObject, controller.ReceiveVoid());
    if (SUCCEEDED(hr)) hr = controller->InitController(name.Get());
    EXPECT_EQ(Hex(hr), Hex(fault.Disarm() ? E_OUTOFMEMORY : S_OK));
  });
  SetEnvironmentVariableW(L"KELVANE_TEST_ROOT", nullptr);
}

}  // namespace
