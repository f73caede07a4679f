// Registration end to end, in a Wine prefix of this test's own: regsvr32
// writes every entry, the COM run time finds the class by ProgID and by
// CLSID and the type library by its LIBID, and regsvr32 /u takes it all away
// again but the CLSID key.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <string>

#include "com/ScopedBstr.h"
#include "com/ScopedHandle.h"
#include "com/ScopedRegKey.h"
#include "server/Categories.h"
#include "tests/server/ServerTest.h"
#include "tests/support/FakeController.h"

namespace {

std::wstring Text(const GUID& guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

// regsvr32's exit code: 0 when the DLL's function succeeded.
DWORD Regsvr32(const wchar_t* options) {
  std::wstring command = std::wstring(L"regsvr32.exe ") + options + L" \"" + KelvaneDllPath() + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return GetLastError();
  }
  ScopedHandle thread(process.hThread);
  ScopedHandle child(process.hProcess);
  WaitForSingleObject(child.Get(), INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(child.Get(), &code);
  return code;
}

bool KeyExists(const std::wstring& path) {
  return RegistryKeyPresence(HKEY_CLASSES_ROOT, path.c_str()) == S_OK;
}

// A value's text; "<none>" when the key or the value is missing.
std::wstring Value(const std::wstring& path, const wchar_t* name = nullptr) {
  wchar_t buffer[1024] = {};
  DWORD size = sizeof(buffer) - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size)) {
    return L"<none>";
  }
  return buffer;
}

class RegistrationTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { registered_ = Regsvr32(L"/s"); }
  static void TearDownTestSuite() { Regsvr32(L"/u /s"); }
  void SetUp() override {
    ASSERT_EQ(0u, registered_) << "regsvr32 /s failed";
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
  void TearDown() override { CoUninitialize(); }

  const std::wstring clsidKey_ = L"CLSID\\" + Text(CLSID_Kelvane);
  const std::wstring libKey_ = L"TypeLib\\" + Text(LIBID_KELVANELib);
  static DWORD registered_;
};
DWORD RegistrationTest::registered_ = 1;

TEST_F(RegistrationTest, WritesEveryKeyAndValue) {
  const std::wstring clsid = Text(CLSID_Kelvane);
  EXPECT_EQ(L"{E59A57F2-646D-4ED8-9505-24DE78245613}", clsid);  // fixed for good
  EXPECT_EQ(L"Kelvane Class", Value(L"Kelvane.Kelvane.1"));
  EXPECT_EQ(clsid, Value(L"Kelvane.Kelvane.1\\CLSID"));
  EXPECT_EQ(L"Kelvane Class", Value(L"Kelvane.Kelvane"));
  EXPECT_EQ(clsid, Value(L"Kelvane.Kelvane\\CLSID"));
  EXPECT_EQ(L"Kelvane.Kelvane.1", Value(L"Kelvane.Kelvane\\CurVer"));
  EXPECT_EQ(L"Kelvane Class", Value(clsidKey_));
  EXPECT_EQ(L"Kelvane.Kelvane.1", Value(clsidKey_ + L"\\ProgID"));
  EXPECT_EQ(L"Kelvane.Kelvane", Value(clsidKey_ + L"\\VersionIndependentProgID"));
  EXPECT_TRUE(KeyExists(clsidKey_ + L"\\Programmable"));
  EXPECT_EQ(L"<none>", Value(clsidKey_ + L"\\Programmable"));
  EXPECT_EQ(KelvaneDllPath(), Value(clsidKey_ + L"\\InprocServer32"));
  EXPECT_EQ(L"Both", Value(clsidKey_ + L"\\InprocServer32", L"ThreadingModel"));
  EXPECT_EQ(Text(LIBID_KELVANELib), Value(clsidKey_ + L"\\TypeLib"));
  EXPECT_EQ(L"{38B4A095-BEB1-471A-93DC-0B0B2964C3ED}", Text(LIBID_KELVANELib));

  for (const GUID* category : {&CATID_TavHelperComponents, &CATID_TavConfigDomainAccess}) {
    EXPECT_TRUE(KeyExists(clsidKey_ + L"\\Implemented Categories\\" + Text(*category)));
  }
  // Category browsers show the categories by their descriptions.
  EXPECT_EQ(L"Tav Helper Components",
            Value(L"Component Categories\\" + Text(CATID_TavHelperComponents), L"409"));
  EXPECT_EQ(L"Tav Configuration Domain Access",
            Value(L"Component Categories\\" + Text(CATID_TavConfigDomainAccess), L"409"));
  EXPECT_EQ(L"Kelvane 1.0 Type Library", Value(libKey_ + L"\\1.0"));
  EXPECT_EQ(KelvaneDllPath(), Value(libKey_ + L"\\1.0\\409\\win32"));
  EXPECT_TRUE(KeyExists(libKey_ + L"\\1.0\\FLAGS"));
}

TEST_F(RegistrationTest, TheProgIdResolvesThroughCurVer) {
  const std::wstring current = Value(L"Kelvane.Kelvane\\CurVer");
  EXPECT_EQ(L"Kelvane.Kelvane.1", current);
  for (const wchar_t* progId : {L"Kelvane.Kelvane", current.c_str()}) {
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(S_OK, CLSIDFromProgID(progId, &clsid));
    EXPECT_TRUE(InlineIsEqualGUID(CLSID_Kelvane, clsid));
  }
  wchar_t* progId = nullptr;
  ASSERT_EQ(S_OK, ProgIDFromCLSID(CLSID_Kelvane, &progId));
  EXPECT_STREQ(L"Kelvane.Kelvane.1", progId);
  CoTaskMemFree(progId);
}

TEST_F(RegistrationTest, CoCreateInstanceGivesAnObjectThatReachesTheController) {
  FakeController fake;  // the controller components, found by the object's Init
  ASSERT_TRUE(fake.Registered());
  {
    ComPtr<IKelvane> kelvane;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_Kelvane, nullptr, CLSCTX_INPROC_SERVER, IID_IKelvane,
                                     kelvane.ReceiveVoid()));
    ASSERT_TRUE(PointImportsAtSeam(GetModuleHandleW(L"kelvane.dll")));
    ScopedBstr url;
    url.Assign(L"/ctrl/CONFIG/dom");
    ASSERT_EQ(S_OK, kelvane->Init(url.Get()));
    fake.AnswerText(S_OK, L"7");
    long count = -1;
    EXPECT_EQ(S_OK, kelvane->GetNoOfTypes(nullptr, &count));
    EXPECT_EQ(7, count);
    ASSERT_EQ(1u, fake.Sent().size());
    EXPECT_EQ(L"Get", fake.SentAt(0).verb);
    EXPECT_EQ(L"/ctrl/CONFIG/dom", fake.SentAt(0).url);
    EXPECT_EQ(L"NumChilds", fake.SentAt(0).attribute);
  }
  EXPECT_EQ(0, fake.LiveObjects());
  EXPECT_EQ(0, fake.OverReleases());
}

TEST_F(RegistrationTest, LoadRegTypeLibFindsTheLibrary) {
  ComPtr<ITypeLib> lib;
  ASSERT_EQ(S_OK, LoadRegTypeLib(LIBID_KELVANELib, 1, 0, 1033, lib.Receive()));
  ComPtr<ITypeInfo> coclass;
  EXPECT_EQ(S_OK, lib->GetTypeInfoOfGuid(CLSID_Kelvane, coclass.Receive()));
}

TEST_F(RegistrationTest, UnregistrationRemovesAllButTheClsidKey) {
  ASSERT_EQ(0u, Regsvr32(L"/u /s"));
  EXPECT_FALSE(KeyExists(L"Kelvane.Kelvane.1"));
  EXPECT_FALSE(KeyExists(L"Kelvane.Kelvane"));
  EXPECT_FALSE(KeyExists(clsidKey_));
  EXPECT_FALSE(KeyExists(libKey_));
  EXPECT_TRUE(KeyExists(L"CLSID"));
  CLSID clsid = GUID_NULL;
  EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(L"Kelvane.Kelvane", &clsid));
  ComPtr<IUnknown> none;
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_Kelvane, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID_IUnknown, none.ReceiveVoid()));

  // What is already gone counts as removed: a second unregistration
  // succeeds too. The categories' names stay for other servers that
  // implement them.
  EXPECT_EQ(0u, Regsvr32(L"/u /s"));
  EXPECT_FALSE(KeyExists(clsidKey_));
  EXPECT_FALSE(KeyExists(libKey_));
  EXPECT_TRUE(KeyExists(L"Component Categories\\" + Text(CATID_TavHelperComponents)));
  // A registration that is there but cannot be removed still fails: here a
  // library version key without the entries the system needs to remove it.
  {
    ScopedRegKey version;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(HKEY_CLASSES_ROOT, (libKey_ + L"\\1.0").c_str(), 0, nullptr, 0,
                              KEY_WRITE, nullptr, version.Receive(), nullptr));
  }
  EXPECT_NE(0u, Regsvr32(L"/u /s"));
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_CLASSES_ROOT, libKey_.c_str()));

  // Registered again, over what a stale registration left in the class key:
  // that key is removed before it is written.
  {
    ScopedRegKey stale;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, (clsidKey_ + L"\\Stale").c_str(), 0,
                                             nullptr, 0, KEY_WRITE, nullptr, stale.Receive(), nullptr));
  }
  ASSERT_EQ(0u, Regsvr32(L"/s"));
  EXPECT_FALSE(KeyExists(clsidKey_ + L"\\Stale"));
  EXPECT_EQ(L"Both", Value(clsidKey_ + L"\\InprocServer32", L"ThreadingModel"));
}

}  // namespace
