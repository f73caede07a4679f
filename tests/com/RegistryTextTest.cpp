// A registry string value read whole, whatever its length, and every value
// that is not one refused with the system's own error. Runs under a scratch
// key of the current user.
#include <gtest/gtest.h>

#include <string>

#include "com/RegistryText.h"
#include "com/ScopedRegKey.h"
#include "tests/support/AllocSeam.h"

namespace {

class RegistryTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = L"Software\\KelvaneTests\\RegistryText" + std::to_wstring(GetCurrentProcessId());
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, opened_.Receive(), nullptr));
  }
  void TearDown() override {
    opened_.Reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
  }

  void SetText(const wchar_t* name, DWORD type, const std::wstring& text) {
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(opened_.Get(), name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))));
  }

  std::wstring key_;
  ScopedRegKey opened_;
};

TEST_F(RegistryTextTest, ReadsStringsOfAnyLengthWhole) {
  const std::wstring longer(5000, L'x');  // far beyond MAX_PATH
  const struct {
    const wchar_t* name;
    std::wstring stored;
  } cases[] = {
      {nullptr, L"Z:\\the default value"},
      {L"Empty", L""},
      {L"Short", L"a"},
      {L"Long", longer + L"\\kelvane.dll"},
  };
  for (const auto& c : cases) SetText(c.name, REG_SZ, c.stored);
  for (const auto& c : cases) {
    WideText text;
    text.Append(L"left from before");
    EXPECT_EQ(S_OK, ReadRegistryText(HKEY_CURRENT_USER, key_.c_str(), c.name, &text)) << (c.name ? c.name : L"");
    EXPECT_EQ(c.stored, std::wstring(text.Get(), text.Length()));
    EXPECT_TRUE(text.Ok());
  }
}

TEST_F(RegistryTextTest, ExpandsAnExpandableString) {
  SetEnvironmentVariableW(L"KELVANE_REGISTRY_TEXT", L"expanded");
  SetText(L"Expand", REG_EXPAND_SZ, L"Z:\\%KELVANE_REGISTRY_TEXT%\\kelvane.dll");
  WideText text;
  EXPECT_EQ(S_OK, ReadRegistryText(opened_.Get(), nullptr, L"Expand", &text));
  EXPECT_STREQ(L"Z:\\expanded\\kelvane.dll", text.Get());
  SetEnvironmentVariableW(L"KELVANE_REGISTRY_TEXT", nullptr);
}

TEST_F(RegistryTextTest, RefusesWhatIsNoStringWithTheSystemsError) {
  const DWORD number = 42;
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(opened_.Get(), L"Number", 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&number), sizeof(number)));
  const struct {
    const wchar_t* subkey;
    const wchar_t* name;
    HRESULT expected;
  } cases[] = {
      {nullptr, L"Number", HRESULT_FROM_WIN32(ERROR_DATATYPE_MISMATCH)},
      {nullptr, L"Missing", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {L"NoSuchKey", nullptr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
  };
  for (const auto& c : cases) {
    WideText text;
    text.Append(L"left from before");
    EXPECT_EQ(c.expected, ReadRegistryText(opened_.Get(), c.subkey, c.name, &text)) << c.name;
    EXPECT_EQ(0u, text.Length()) << "nothing is left in the text of a failed read";
  }
}

TEST_F(RegistryTextTest, WithoutMemoryForTheTextSaysSo) {
  SetText(L"Long", REG_SZ, std::wstring(3000, L'y'));
  WideText text;
  {
    seam::ScopedFailure fail(1);
    EXPECT_EQ(E_OUTOFMEMORY, ReadRegistryText(opened_.Get(), nullptr, L"Long", &text));
    EXPECT_TRUE(seam::Disarm()) << "the text's buffer was the first allocation";
  }
  EXPECT_EQ(0u, text.Length());
  EXPECT_EQ(S_OK, ReadRegistryText(opened_.Get(), nullptr, L"Long", &text)) << "a new read begins afresh";
  EXPECT_EQ(3000u, text.Length());
}

}  // namespace
