// The registry script: what registration writes, what unregistration removes
// (and leaves), and malformed scripts refused before anything is written.
// Runs under a scratch key of the current user.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "com/ComRegistryScript.h"
#include "com/ScopedRegKey.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/Sweep.h"

namespace {

const wchar_t kScript[] = LR"(
HKCU
{
  NoRemove Software
  {
    NoRemove KelvaneTests
    {
      NoRemove %RUN%
      {
        Prog.1 = s 'It''s 100%% %WHAT%'
        {
          CLSID = s '{0F3E5A71-9B2C-4D86-A14E-27C98B103D64}'
        }
        NoRemove Shared
        {
          val Count = d '0x2A'
          val Plain = d 42
          Ours = s 'x'
        }
        ForceRemove Tree = s 'Fresh'
        {
          ForceRemove Programmable
          InprocServer32 = s '%MODULE%'
          {
            val ThreadingModel = s 'Both'
          }
        }
        Kept
        {
          Inner
        }
        'Quoted Name'
      }
    }
  }
}
)";

class RegistryScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    run_ = L"Script-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount());
    base_ = L"Software\\KelvaneTests\\" + run_;
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KelvaneTests");  // once no run uses it
  }

  HRESULT Run(const wchar_t* script, bool doRegister) {
    const RegistryReplacement replacements[] = {
        {L"RUN", run_.c_str()}, {L"WHAT", L"sure"}, {L"MODULE", L"C:\\it's\\k.dll"}};
    return RunRegistryScript(script, replacements, 3, doRegister);
  }
  bool Exists(const std::wstring& path) const {
    return RegistryKeyPresence(HKEY_CURRENT_USER, (base_ + path).c_str()) == S_OK;
  }
  // The value's text, "<none>" when it is missing, "<dword N>" for a number.
  std::wstring Value(const std::wstring& path, const wchar_t* name = nullptr) const {
    wchar_t buffer[512] = {};
    DWORD size = sizeof(buffer) - sizeof(wchar_t), type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, (base_ + path).c_str(), name, RRF_RT_ANY, &type, buffer,
                     &size)) {
      return L"<none>";
    }
    if (type == REG_DWORD) {
      DWORD number = 0;
      std::memcpy(&number, buffer, sizeof(number));
      return L"<dword " + std::to_wstring(number) + L">";
    }
    return buffer;
  }
  void Create(const std::wstring& path) const {
    ScopedRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, (base_ + path).c_str(), 0, nullptr,
                                             0, KEY_WRITE, nullptr, key.Receive(), nullptr));
  }
  void SetText(const std::wstring& path, const wchar_t* name, const wchar_t* text) const {
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, (base_ + path).c_str(), name,
                                             REG_SZ, text,
                                             static_cast<DWORD>((wcslen(text) + 1) * 2)));
  }

  std::wstring run_, base_;
};

TEST_F(RegistryScriptTest, RegistrationWritesEveryKeyAndValue) {
  // Left over from before: the ForceRemove keys lose them.
  Create(L"\\Tree\\Stale");
  Create(L"\\Tree\\Programmable\\Old");
  ASSERT_EQ(S_OK, Run(kScript, true));

  EXPECT_EQ(L"It's 100% sure", Value(L"\\Prog.1"));
  EXPECT_EQ(L"{0F3E5A71-9B2C-4D86-A14E-27C98B103D64}", Value(L"\\Prog.1\\CLSID"));
  EXPECT_EQ(L"<dword 42>", Value(L"\\Shared", L"Count"));
  EXPECT_EQ(L"<dword 42>", Value(L"\\Shared", L"Plain"));
  EXPECT_EQ(L"x", Value(L"\\Shared\\Ours"));
  EXPECT_EQ(L"Fresh", Value(L"\\Tree"));
  EXPECT_FALSE(Exists(L"\\Tree\\Stale"));
  EXPECT_TRUE(Exists(L"\\Tree\\Programmable"));
  EXPECT_FALSE(Exists(L"\\Tree\\Programmable\\Old"));
  EXPECT_EQ(L"<none>", Value(L"\\Tree\\Programmable"));
  EXPECT_EQ(L"C:\\it's\\k.dll", Value(L"\\Tree\\InprocServer32"));
  EXPECT_EQ(L"Both", Value(L"\\Tree\\InprocServer32", L"ThreadingModel"));
  EXPECT_TRUE(Exists(L"\\Kept\\Inner"));
  EXPECT_EQ(L"<none>", Value(L"\\Kept"));
  EXPECT_TRUE(Exists(L"\\Quoted Name"));

  // Running it again changes nothing.
  ASSERT_EQ(S_OK, Run(kScript, true));
  EXPECT_EQ(L"Fresh", Value(L"\\Tree"));
  EXPECT_EQ(L"Both", Value(L"\\Tree\\InprocServer32", L"ThreadingModel"));
}

TEST_F(RegistryScriptTest, UnregistrationRemovesWhatItNamesAndKeepsTheRest) {
  ASSERT_EQ(S_OK, Run(kScript, true));
  Create(L"\\Tree\\Foreign");   // inside a ForceRemove tree: goes with it
  Create(L"\\Kept\\Foreign");   // keeps its parent
  SetText(L"\\Shared", L"Other", L"theirs");

  ASSERT_EQ(S_OK, Run(kScript, false));
  EXPECT_FALSE(Exists(L"\\Prog.1"));
  EXPECT_FALSE(Exists(L"\\Tree"));
  EXPECT_FALSE(Exists(L"\\Quoted Name"));
  EXPECT_TRUE(Exists(L"\\Shared"));  // NoRemove
  EXPECT_FALSE(Exists(L"\\Shared\\Ours"));
  EXPECT_EQ(L"<none>", Value(L"\\Shared", L"Count"));
  EXPECT_EQ(L"theirs", Value(L"\\Shared", L"Other"));
  EXPECT_TRUE(Exists(L"\\Kept\\Foreign"));
  EXPECT_FALSE(Exists(L"\\Kept\\Inner"));
  EXPECT_TRUE(Exists(L""));

  // Nothing left to remove is no failure.
  EXPECT_EQ(S_OK, Run(kScript, false));
}

TEST_F(RegistryScriptTest, MalformedScriptsAreRefusedBeforeAnythingIsWritten) {
  // Each case writes a key before the fault, so a partial run would show.
  const std::wstring head =
      L"HKCU { NoRemove Software { NoRemove KelvaneTests { %RUN% { First { } ";
  const std::wstring tail = L" } } } }";
  const wchar_t* faults[] = {
      L"Second { ",                  // a brace left open
      L"Second = s 'open",           // a quote left open
      L"Second = s '%NOPE%'",        // an unknown replacement
      L"Second = s '%RUN'",          // a replacement left open
      L"Second = 'no type'",         // no value type
      L"Second = q 'x'",             // an unknown value type
      L"Second = d 'twelve'",        // not a number
      L"Second = d '-1'",            // not a number either
      L"val N = d '4294967296'",     // beyond 32 bits
      L"val N = d '0x100000000'",    // beyond 32 bits, in hex
      L"val N = d '99999999999999999999'",
      L"Second =",                   // no value
      L"val = s 'x'",                // a value without a name
      L"= s 'x'",                    // neither
      L"NoRemove",                   // a mark without a key
      L"{ }",                        // a body without a key
  };
  for (const wchar_t* fault : faults) {
    const std::wstring script = head + fault + tail;
    EXPECT_EQ(E_FAIL, Run(script.c_str(), true)) << std::string(fault, fault + wcslen(fault));
    EXPECT_FALSE(Exists(L"")) << std::string(fault, fault + wcslen(fault));
  }
  EXPECT_EQ(E_FAIL, Run(L"HKXX { Key }", true));
  EXPECT_EQ(E_FAIL, Run(L"{ Key }", true));
  EXPECT_EQ(E_FAIL, Run(L"HKCU Key", true));
  EXPECT_EQ(E_FAIL, Run((head + L"}" + tail + L" }").c_str(), true));  // one brace too many
  EXPECT_EQ(E_POINTER, RunRegistryScript(nullptr, nullptr, 0, true));
  EXPECT_EQ(S_OK, Run(L"  ", true));
}

TEST_F(RegistryScriptTest, TheLargest32BitNumberIsWritten) {
  for (const wchar_t* number : {L"4294967295", L"0xFFFFFFFF"}) {
    SCOPED_TRACE(std::string(number, number + wcslen(number)));
    const std::wstring script =
        std::wstring(L"HKCU { NoRemove Software { NoRemove KelvaneTests { %RUN% { val N = d '") +
        number + L"' } } } }";
    RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str());
    EXPECT_EQ(S_OK, Run(script.c_str(), true));
    EXPECT_EQ(L"<dword 4294967295>", Value(L"", L"N"));
  }
}

TEST_F(RegistryScriptTest, RunningOutOfMemoryIsAResult) {
  const long points = seam::Sweep("registry script", [&](seam::Injection& fault) {
    fault.Arm();
    const HRESULT hr = Run(kScript, true);
    EXPECT_EQ(fault.Disarm() ? E_OUTOFMEMORY : S_OK, hr);
  });
  EXPECT_GE(points, 10);  // every name and value is one allocation
  EXPECT_EQ(L"Both", Value(L"\\Tree\\InprocServer32", L"ThreadingModel"));
}

}  // namespace
