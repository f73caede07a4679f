// Registration through the module: the steps in their order, the first
// failure returned at once; and the rules of type-library registration.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <string>

#include "com/ComModule.h"
#include "com/ComTypeLib.h"
#include "com/ModulePath.h"
#include "com/ScopedRegKey.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/RegistrySeam.h"

namespace {

const CLSID kTestClsid = {0x7B2E90C4, 0x51AF, 0x4C3B, {0x8E, 0x07, 0xD2, 0x6A, 0x94, 0x1F, 0x3C, 0x58}};
const wchar_t kClassKey[] = L"CLSID\\{7B2E90C4-51AF-4C3B-8E07-D26A941F3C58}";
const GUID kCategoryIds[] = {
    {0x1C6F3A20, 0x8D4B, 0x4F19, {0xB7, 0x52, 0x0A, 0xE3, 0x61, 0x9D, 0x24, 0x7E}},
    {0x93D04B8E, 0x2F65, 0x4A7C, {0x81, 0x3A, 0xC5, 0x0E, 0x7F, 0x12, 0xB9, 0x46}}};
const ComCategory kCategories[] = {{&kCategoryIds[0], L"Test Category One"},
                                   {&kCategoryIds[1], L"Test Category Two"}};
const wchar_t* kCategoryNameKeys[] = {
    L"Component Categories\\{1C6F3A20-8D4B-4F19-B752-0AE3619D247E}",
    L"Component Categories\\{93D04B8E-2F65-4A7C-813A-C50E7F12B946}"};
const wchar_t* kCategoryKeys[] = {L"\\Implemented Categories\\{1C6F3A20-8D4B-4F19-B752-0AE3619D247E}",
                                  L"\\Implemented Categories\\{93D04B8E-2F65-4A7C-813A-C50E7F12B946}"};

std::wstring g_log;
HRESULT g_scriptAnswer = S_OK;

bool Exists(const std::wstring& path) {
  return RegistryKeyPresence(HKEY_CLASSES_ROOT, path.c_str()) == S_OK;
}
// A category's description for US English; "<none>" when it has none.
std::wstring Description(const wchar_t* nameKey) {
  wchar_t text[128] = {};
  DWORD size = sizeof(text) - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CLASSES_ROOT, nameKey, L"409", RRF_RT_REG_SZ, nullptr, text, &size))
    return L"<none>";
  return text;
}
bool CategoriesWritten() {
  return Exists(std::wstring(kClassKey) + kCategoryKeys[0]) &&
         Exists(std::wstring(kClassKey) + kCategoryKeys[1]);
}

// The entry's registry script: it only notes whether the categories were
// there when it ran.
HRESULT Script(bool doRegister) {
  g_log += doRegister ? L"script(categories " : L"unscript(categories ";
  g_log += CategoriesWritten() ? L"on) " : L"off) ";
  return g_scriptAnswer;
}

class ModuleRegistrationTest : public testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    g_scriptAnswer = S_OK;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    module_.Init(entries_, GetModuleHandleW(nullptr), nullptr);
  }
  void TearDown() override {
    module_.Term();
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kClassKey);
    for (const wchar_t* nameKey : kCategoryNameKeys) RegDeleteTreeW(HKEY_CLASSES_ROOT, nameKey);
    CoUninitialize();
  }

  ComClassEntry entries_[1] = {
      {&kTestClsid, &Script, nullptr, nullptr, {nullptr}, kCategories, 2, nullptr}};
  CComModule module_;
};

// This test program has no type library, so the last step, which returns
// its own result, always fails here with the loader's answer.
TEST_F(ModuleRegistrationTest, RegistrationRunsScriptCategoriesTypeLibrary) {
  EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, module_.RegisterServer());
  EXPECT_EQ(L"script(categories off) ", g_log);
  EXPECT_TRUE(CategoriesWritten());

  g_log.clear();
  EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, module_.UnregisterServer());
  EXPECT_EQ(L"unscript(categories off) ", g_log);
  EXPECT_FALSE(CategoriesWritten());
}

TEST_F(ModuleRegistrationTest, TheFirstFailureIsReturnedAtOnce) {
  g_scriptAnswer = E_ACCESSDENIED;
  EXPECT_EQ(E_ACCESSDENIED, module_.RegisterServer());
  EXPECT_FALSE(Exists(kClassKey));  // the categories never ran

  g_scriptAnswer = S_OK;
  module_.RegisterServer();
  ASSERT_TRUE(CategoriesWritten());
  g_log.clear();
  g_scriptAnswer = E_ACCESSDENIED;
  EXPECT_EQ(E_ACCESSDENIED, module_.UnregisterServer());
  EXPECT_EQ(L"unscript(categories off) ", g_log);  // categories first, and not undone
}

TEST_F(ModuleRegistrationTest, UnregisteringWithoutCategoriesStillRemovesTheRest) {
  // A class whose categories were never written (or are already gone) is
  // unregistered as far as it goes: the script still runs.
  ASSERT_FALSE(Exists(kClassKey));
  EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, module_.UnregisterServer());
  EXPECT_EQ(L"unscript(categories off) ", g_log);
}

TEST_F(ModuleRegistrationTest, RegistrationNamesTheCategoriesAndUnregistrationLeavesTheNames) {
  module_.RegisterServer();
  EXPECT_EQ(L"Test Category One", Description(kCategoryNameKeys[0]));
  EXPECT_EQ(L"Test Category Two", Description(kCategoryNameKeys[1]));
  // Other servers may implement the same categories: only this class's
  // marks go.
  module_.UnregisterServer();
  EXPECT_FALSE(CategoriesWritten());
  EXPECT_EQ(L"Test Category One", Description(kCategoryNameKeys[0]));
  EXPECT_EQ(L"Test Category Two", Description(kCategoryNameKeys[1]));
}

TEST_F(ModuleRegistrationTest, OnlyAMissingCategoriesKeySkipsTheirRemoval) {
  // Any other trouble reading the key is no proof that nothing is there:
  // the manager is asked, and removes the marks.
  for (LONG error : {ERROR_ACCESS_DENIED, ERROR_NOT_ENOUGH_MEMORY}) {
    SCOPED_TRACE(error);
    module_.RegisterServer();
    ASSERT_TRUE(CategoriesWritten());
    seam::RegistryOpenFailure refused(L"\\Implemented Categories", error);
    g_log.clear();
    EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, module_.UnregisterServer());
    EXPECT_EQ(1, refused.Refused());
    EXPECT_EQ(L"unscript(categories off) ", g_log);
  }
  EXPECT_FALSE(CategoriesWritten());
}

TEST_F(ModuleRegistrationTest, AMissingRegistryResourceIsTheSystemsError) {
  // This program has no resources at all.
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND),
            module_.UpdateRegistryFromResource(101, true, nullptr, 0));
}

TEST(TypeLibRulesTest, HelpDirectoryIsThePathUpToItsLastSeparator) {
  struct Case {
    const wchar_t* helpFile;
    size_t length;
  } cases[] = {{L"C:\\help\\kelvane.chm", 8}, {L"docs/en/k.hlp", 8}, {L"C:k.hlp", 2},
               {L"\\\\server\\share\\", 15},   {L"k.hlp", 0},         {L"", 0},
               {nullptr, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.length, HelpDirectoryLength(c.helpFile)) << (c.helpFile ? "text" : "null");
  }
}

TEST(TypeLibRulesTest, PerUserFunctionsOnlyInPerUserModeAndWhenExported) {
  HMODULE oleaut = GetModuleHandleW(L"OLEAUT32.DLL");
  ASSERT_NE(nullptr, oleaut);
  for (const char* name : {"RegisterTypeLibForUser", "UnRegisterTypeLibForUser"}) {
    EXPECT_EQ(nullptr, FindPerUserTypeLibFunction(false, name)) << name;
    FARPROC exported = GetProcAddress(oleaut, name);
    ASSERT_NE(nullptr, exported) << name;
    EXPECT_EQ(exported, FindPerUserTypeLibFunction(true, name)) << name;
  }
  EXPECT_EQ(nullptr, FindPerUserTypeLibFunction(true, "RegisterTypeLibForNobody"));
}

TEST(ModulePathTest, ReadsTheFullPathOrSaysWhy) {
  wchar_t expected[MAX_PATH] = {};
  ASSERT_LT(0u, GetModuleFileNameW(nullptr, expected, MAX_PATH));
  ModulePath path;
  ASSERT_EQ(S_OK, path.Read(nullptr));
  EXPECT_STREQ(expected, path.Get());

  seam::FailAt(1);
  EXPECT_EQ(E_OUTOFMEMORY, path.Read(nullptr));
  EXPECT_TRUE(seam::Disarm());
  EXPECT_EQ(nullptr, path.Get());
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND),
            path.Read(reinterpret_cast<HMODULE>(static_cast<UINT_PTR>(0x10000))));
}

}  // namespace
