// The type library, as built and as embedded in kelvane.dll: its attributes
// and exactly the types the component describes.
#include <windows.h>
#include <oleauto.h>

#include <map>
#include <string>

#include "com/ComTypeLib.h"
#include "com/GuidText.h"
#include "com/ModulePath.h"
#include "com/ScopedRegKey.h"
#include "tests/server/ServerTest.h"
#include "tests/support/ImportPatch.h"

namespace {

// Texts that the type library hands out come from the system's own
// allocator, not through this program's seam: they go back the same way.
class SystemText {
 public:
  SystemText() = default;
  ~SystemText() {
    typedef void(WINAPI * FreeFn)(BSTR);
    // Looked up by name, since a direct call would go to the seam. The static keeps the address
    // after the first use, and SysFreeString accepts a null text.
    static FreeFn systemFree = reinterpret_cast<FreeFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"oleaut32.dll"), "SysFreeString")));
    systemFree(text_);
  }
  SystemText(const SystemText&) = delete;
  SystemText& operator=(const SystemText&) = delete;
  // Gives out the bare slot without freeing what it holds, so each object may receive one text
  // only.
  BSTR* Receive() { return &text_; }
  // A missing text becomes "<null>", which keeps it apart from an empty one; the table of expected
  // types relies on that for types without a help string.
  std::wstring Get() const { return text_ ? text_ : L"<null>"; }

 private:
  BSTR text_ = nullptr;
};

struct TypeFacts {
  TYPEKIND kind;
  std::wstring help;
};

// Keyed by name, so the order of the types in the library does not matter to the comparison.
std::map<std::wstring, TypeFacts> Types(ITypeLib* lib) {
  std::map<std::wstring, TypeFacts> types;
  for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
    SystemText name, help;
    // TKIND_MAX is no real kind, so a failed call cannot leave a value that looks like an expected
    // one.
    TYPEKIND kind = TKIND_MAX;
    EXPECT_EQ(S_OK, lib->GetTypeInfoType(i, &kind));
    EXPECT_EQ(S_OK, lib->GetDocumentation(static_cast<INT>(i), name.Receive(), help.Receive(),
                                          nullptr, nullptr));
    types[name.Get()] = TypeFacts{kind, help.Get()};
  }
  return types;
}

// Shared by both library tests. A failed ASSERT leaves only this function, not the calling test,
// so the callers make it their last step.
void ExpectTheLibrary(ITypeLib* lib) {
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(S_OK, lib->GetLibAttr(&attr));
  EXPECT_TRUE(InlineIsEqualGUID(LIBID_KELVANELib, attr->guid));
  EXPECT_EQ(1, attr->wMajorVerNum);
  EXPECT_EQ(0, attr->wMinorVerNum);
  EXPECT_EQ(1033u, attr->lcid);
  // The attributes belong to the library and are not valid after this call, so every check on them
  // comes first.
  lib->ReleaseTLibAttr(attr);
  SystemText name, help;
  // Index -1 asks for the name and help string of the library itself instead of one of its types.
  ASSERT_EQ(S_OK, lib->GetDocumentation(-1, name.Receive(), help.Receive(), nullptr, nullptr));
  EXPECT_EQ(L"KELVANELib", name.Get());
  EXPECT_EQ(L"Kelvane 1.0 Type Library", help.Get());

  const std::map<std::wstring, TypeFacts> types = Types(lib);
  const std::map<std::wstring, std::pair<TYPEKIND, std::wstring>> expected = {
      {L"Kelvane", {TKIND_COCLASS, L"Kelvane Class"}},
      {L"IKelvane", {TKIND_INTERFACE, L"IKelvane Interface"}},
      {L"ITavHelperBase", {TKIND_INTERFACE, L"ITavHelperBase Interface"}},
      {L"ITavSubscribe", {TKIND_INTERFACE, L"ITavSubscribe Interface"}},
      {L"IEnumTypeNames", {TKIND_INTERFACE, L"<null>"}},
      {L"TavInParams", {TKIND_RECORD, L"<null>"}},
      {L"TavRetrievalParams", {TKIND_RECORD, L"<null>"}},
      {L"TavRetrievalCursor", {TKIND_RECORD, L"<null>"}},
      {L"TavEventParams", {TKIND_RECORD, L"<null>"}},
      {L"TavCallType", {TKIND_ENUM, L"<null>"}},
      {L"TavContainData", {TKIND_ENUM, L"<null>"}},
  };
  // Together with the search below this makes the two sets equal: the same count and every
  // expected name found leaves no room for an extra type.
  EXPECT_EQ(expected.size(), types.size());
  for (const auto& [name, facts] : expected) {
    auto found = types.find(name);
    if (found == types.end()) {
      // Copying wide characters one by one into a narrow string is enough for these ASCII names.
      // The loop goes on, so one run reports every missing type.
      ADD_FAILURE() << "missing type " << std::string(name.begin(), name.end());
      continue;
    }
    EXPECT_EQ(facts.first, found->second.kind) << std::string(name.begin(), name.end());
    EXPECT_EQ(facts.second, found->second.help) << std::string(name.begin(), name.end());
  }

  // The interfaces derive from IUnknown, neither dual nor for automation.
  for (const IID* iid : {&IID_IKelvane, &IID_ITavHelperBase, &IID_ITavSubscribe,
                         &IID_IEnumTypeNames}) {
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(*iid, info.Receive()));
    TYPEATTR* type = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&type));
    EXPECT_EQ(0, type->wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION));
    EXPECT_EQ(1, type->cImplTypes);
    // Given back before type is reused for the base interface's attributes below.
    info->ReleaseTypeAttr(type);
    HREFTYPE base = 0;
    ComPtr<ITypeInfo> baseInfo;
    // An interface's single implemented type, index 0, is its base. The call yields only a handle,
    // which GetRefTypeInfo turns into the type information to compare.
    ASSERT_EQ(S_OK, info->GetRefTypeOfImplType(0, &base));
    ASSERT_EQ(S_OK, info->GetRefTypeInfo(base, baseInfo.Receive()));
    ASSERT_EQ(S_OK, baseInfo->GetTypeAttr(&type));
    EXPECT_TRUE(InlineIsEqualGUID(IID_IUnknown, type->guid));
    baseInfo->ReleaseTypeAttr(type);
  }

  // The creatable class: its three interfaces, IKelvane the default.
  ComPtr<ITypeInfo> coclass;
  ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(CLSID_Kelvane, coclass.Receive()));
  TYPEATTR* type = nullptr;
  ASSERT_EQ(S_OK, coclass->GetTypeAttr(&type));
  EXPECT_NE(0, type->wTypeFlags & TYPEFLAG_FCANCREATE);
  EXPECT_EQ(3, type->cImplTypes);
  coclass->ReleaseTypeAttr(type);
  // In the order the class lists them, since the loop compares index by index.
  const IID* implemented[] = {&IID_IKelvane, &IID_ITavHelperBase, &IID_ITavSubscribe};
  for (UINT i = 0; i < 3; ++i) {
    HREFTYPE ref = 0;
    INT flags = 0;
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(S_OK, coclass->GetRefTypeOfImplType(i, &ref));
    ASSERT_EQ(S_OK, coclass->GetImplTypeFlags(i, &flags));
    ASSERT_EQ(S_OK, coclass->GetRefTypeInfo(ref, info.Receive()));
    ASSERT_EQ(S_OK, info->GetTypeAttr(&type));
    EXPECT_TRUE(InlineIsEqualGUID(*implemented[i], type->guid)) << i;
    info->ReleaseTypeAttr(type);
    // Checks both directions at once: the default flag must be set for index 0 and clear for 1 and
    // 2.
    EXPECT_EQ(i == 0, (flags & IMPLTYPEFLAG_FDEFAULT) != 0) << i;
  }
}

TEST(TypeLibTest, TheBuiltLibrary) {
  ComPtr<ITypeLib> lib;
  // REGKIND_NONE loads the file without registering it, so the registry stays as it was.
  ASSERT_EQ(S_OK, LoadTypeLibEx(KelvaneTlbPath().c_str(), REGKIND_NONE, lib.Receive()));
  ExpectTheLibrary(lib.Get());
}

TEST(TypeLibTest, TheLibraryEmbeddedInTheDll) {
  ComPtr<ITypeLib> lib;
  // For a DLL path LoadTypeLibEx reads the type library from the module's resources, so the
  // embedded copy meets the same checks as the separate file.
  ASSERT_EQ(S_OK, LoadTypeLibEx(KelvaneDllPath().c_str(), REGKIND_NONE, lib.Receive()));
  ExpectTheLibrary(lib.Get());
}

// The per-user branch of type-library registration, which a module built on
// the COM layer turns on with CComModule::SetPerUserRegistration: this
// program's own lookup of the two per-user functions is pointed at fakes
// that record their calls, so nothing is registered for real.
struct PerUserCalls {
  std::wstring log;
  HRESULT answer = S_OK;
} g_perUser;

HRESULT WINAPI FakeRegisterForUser(ITypeLib*, OLECHAR* path, OLECHAR* helpDir) {
  g_perUser.log += L"register(" + std::wstring(path) + L", " + (helpDir ? helpDir : L"<none>") + L") ";
  return g_perUser.answer;
}
HRESULT WINAPI FakeUnregisterForUser(REFGUID libid, WORD major, WORD minor, LCID lcid, SYSKIND kind) {
  wchar_t text[128];
  // The locale is written in hex: version 1.0, locale 1033 and kind 1 end the entry with " 1.0 409
  // 1) ".
  wsprintfW(text, L"unregister(%s %u.%u %lx %d) ", GuidText(libid).Get(), major, minor, lcid,
            static_cast<int>(kind));
  g_perUser.log += text;
  return g_perUser.answer;
}
// The real lookup, taken before the patch: a call by name here would go
// through the patched slot.
FARPROC(WINAPI* g_realLookUp)(HMODULE, LPCSTR) = nullptr;
FARPROC WINAPI LookUpWithFakes(HMODULE module, LPCSTR name) {
  // GetProcAddress also accepts an ordinal in place of a name, with the high word zero. Such a
  // value is no string, and comparing it would read from an invalid address.
  if (HIWORD(reinterpret_cast<UINT_PTR>(name))) {
    if (!lstrcmpA(name, "RegisterTypeLibForUser"))
      return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&FakeRegisterForUser));
    if (!lstrcmpA(name, "UnRegisterTypeLibForUser"))
      return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&FakeUnregisterForUser));
  }
  return g_realLookUp(module, name);
}

class PerUserTypeLibTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // The record outlives a test, so the log and answer of an earlier one are cleared here.
    g_perUser = PerUserCalls();
    g_realLookUp = &GetProcAddress;
    ASSERT_LT(0, seam::PatchImport(GetModuleHandleW(nullptr), "kernel32.dll", "GetProcAddress",
                                   reinterpret_cast<void*>(&LookUpWithFakes)));
  }
  void TearDown() override {
    // The patched slot serves the whole program; left in place, it would hand the fakes to later
    // tests.
    seam::PatchImport(GetModuleHandleW(nullptr), "kernel32.dll", "GetProcAddress",
                      reinterpret_cast<void*>(g_realLookUp));
    // Runs even if an assertion ended the test early. The result is ignored, since the key need
    // not have been created.
    RegDeleteTreeW(HKEY_CURRENT_USER, userLibKey_.c_str());
    ServerTest::TearDown();
  }
  const std::wstring userLibKey_ =
      L"Software\\Classes\\TypeLib\\" + std::wstring(GuidText(LIBID_KELVANELib).Get());
};

TEST_F(PerUserTypeLibTest, RegistersAndUnregistersThroughTheForUserFunctions) {
  ModulePath path;
  ASSERT_EQ(S_OK, path.Read(server_.Module()));
  // This is the function linked into the test program, so its lookup meets the patched slot. The
  // DLL's module only says which file's library to register.
  EXPECT_EQ(S_OK, RegisterModuleTypeLib(server_.Module(), true));
  EXPECT_EQ(L"register(" + std::wstring(path.Get()) + L", <none>) ", g_perUser.log);

  // Nothing registered for this user: nothing to remove, and nothing is called.
  g_perUser.log.clear();
  EXPECT_EQ(S_OK, UnregisterModuleTypeLib(server_.Module(), true));
  EXPECT_EQ(L"", g_perUser.log);

  // Registered for this user: removed by its attributes, and its answer is the result.
  ScopedRegKey version;
  // Unregistration looks for this version key under the current user, so creating it is enough to
  // make the library count as registered.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, (userLibKey_ + L"\\1.0").c_str(), 0,
                                           nullptr, 0, KEY_WRITE, nullptr, version.Receive(), nullptr));
  // A failure code shows that the function's answer is passed on; with S_OK, a result that ignored
  // it would look the same.
  g_perUser.answer = E_ACCESSDENIED;
  EXPECT_EQ(E_ACCESSDENIED, UnregisterModuleTypeLib(server_.Module(), true));
  EXPECT_EQ(L"unregister(" + std::wstring(GuidText(LIBID_KELVANELib).Get()) + L" 1.0 409 1) ",
            g_perUser.log);
  EXPECT_EQ(E_ACCESSDENIED, RegisterModuleTypeLib(server_.Module(), true));
}

}  // namespace
