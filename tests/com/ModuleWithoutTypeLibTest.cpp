// A module that has no type library (the simulator's) registers and
// unregisters its classes without that step; one that has one still fails
// when it cannot be loaded.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "com/ComModule.h"

namespace {

const CLSID kClsid = {0x3F0C2D71, 0x6A4E, 0x4B8D, {0x9C, 0x15, 0x72, 0xE8, 0x0B, 0x4A, 0xD3, 0x96}};

std::wstring g_log;

HRESULT Script(bool doRegister) {
  g_log += doRegister ? L"script " : L"unscript ";
  return S_OK;
}

TEST(ModuleWithoutTypeLibTest, RegistrationSkipsOnlyTheTypeLibrary) {
  // This test program has no type library, so a module that claims one
  // fails at that step.
  const struct {
    bool hasTypeLib;
    HRESULT expected;
  } rows[] = {{false, S_OK}, {true, TYPE_E_CANTLOADLIBRARY}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.hasTypeLib ? "with a type library" : "without one");
    ComClassEntry entries[1] = {{&kClsid, &Script, nullptr, nullptr, {nullptr}, nullptr, 0, nullptr}};
    CComModule module;
    ASSERT_EQ(S_OK, module.Init(entries, GetModuleHandleW(nullptr), nullptr, row.hasTypeLib));
    g_log.clear();
    EXPECT_EQ(row.expected, module.RegisterServer());
    EXPECT_EQ(row.expected, module.UnregisterServer());
    EXPECT_EQ(L"script unscript ", g_log);
    module.Term();
  }
}

}  // namespace
