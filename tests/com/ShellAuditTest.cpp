// Corners of the COM class layer that a second reading found: a counted
// pointer queried into itself, registry numbers too big for 32 bits, and the
// order in which an aggregate gives its module lock back.
#include <gtest/gtest.h>

#include <string>

#include "com/ComCoClass.h"
#include "com/ComModule.h"
#include "com/ComPtr.h"
#include "com/ComRegistryScript.h"
#include "kelvane.h"

namespace {

// An object that counts its references and notes any call that reaches it
// after its last reference went (where a real object would be gone).
class Mortal : public IUnknown {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    if (refs == 0) ++callsAfterDeath;
    *ppv = nullptr;
    if (!InlineIsEqualGUID(iid, IID_IUnknown)) return E_NOINTERFACE;
    *ppv = this;
    AddRef();
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override { return --refs; }
  ULONG refs = 0;
  int callsAfterDeath = 0;
};

TEST(ComPtrAuditTest, AsIntoItselfQueriesBeforeLettingGo) {
  Mortal object;
  {
    ComPtr<IUnknown> p(&object);  // the only reference
    EXPECT_EQ(S_OK, p.As(IID_IUnknown, &p));
    EXPECT_EQ(0, object.callsAfterDeath);
    EXPECT_EQ(&object, p.Get());
    EXPECT_EQ(1u, object.refs);

    // A refused query into itself leaves it empty, with nothing held.
    EXPECT_EQ(E_NOINTERFACE, p.As(IID_IDispatch, &p));
    EXPECT_FALSE(p);
    EXPECT_EQ(0u, object.refs);
    EXPECT_EQ(0, object.callsAfterDeath);
  }
  EXPECT_EQ(0u, object.refs);
}

TEST(RegistryScriptAuditTest, ANumberBeyond32BitsIsMalformed) {
  const std::wstring key =
      L"Software\\KelvaneTests\\Audit-" + std::to_wstring(GetCurrentProcessId());
  const RegistryReplacement replacements[] = {{L"KEY", key.c_str()}};
  auto run = [&](const wchar_t* number) {
    const std::wstring script =
        std::wstring(L"HKCU { %KEY% { val N = d '") + number + L"' } }";
    return RunRegistryScript(script.c_str(), replacements, 1, true);
  };
  auto written = [&](DWORD* value) {
    DWORD size = sizeof(*value);
    return RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"N", RRF_RT_REG_DWORD, nullptr, value,
                        &size) == ERROR_SUCCESS;
  };

  struct Case {
    const wchar_t* number;
    HRESULT result;
    DWORD value;
  } cases[] = {{L"4294967296", E_FAIL, 0},       {L"0x100000000", E_FAIL, 0},
               {L"99999999999999999999", E_FAIL, 0}, {L"4294967295", S_OK, 0xFFFFFFFFu},
               {L"0xFFFFFFFF", S_OK, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    EXPECT_EQ(c.result, run(c.number)) << std::string(c.number, c.number + wcslen(c.number));
    DWORD value = 0;
    EXPECT_EQ(c.result == S_OK, written(&value));
    EXPECT_EQ(c.value, value);
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KelvaneTests");  // once no run uses it
}

// The lock count as the contained class's own destructor sees it.
LONG g_locksAtFieldRelease = 0;

class CAuditTiny : public CComObjectRootEx<CComMultiThreadModel>,
                   public CComCoClass<CAuditTiny, &CLSID_Kelvane>,
                   public ITavErrorSource {
 public:
  BEGIN_COM_MAP(CAuditTiny)
  COM_INTERFACE_ENTRY(ITavErrorSource)
  END_COM_MAP()

  ~CAuditTiny() { g_locksAtFieldRelease = _Module.GetLockCount(); }
  STDMETHOD(GetErrorText)(BSTR* text) override {
    *text = nullptr;
    return S_OK;
  }
};

class AuditOuter : public IUnknown {
 public:
  STDMETHOD(QueryInterface)(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override { return --refs; }
  ULONG refs = 1;
};

TEST(AggregateAuditTest, TheModuleLockGoesBackBeforeTheFields) {
  const LONG before = _Module.GetLockCount();
  AuditOuter outer;
  IUnknown* inner = nullptr;
  ASSERT_EQ(S_OK,
            CAuditTiny::CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)));
  EXPECT_EQ(before + 1, _Module.GetLockCount());
  g_locksAtFieldRelease = -1;
  EXPECT_EQ(0u, inner->Release());
  EXPECT_EQ(before, g_locksAtFieldRelease);
  EXPECT_EQ(before, _Module.GetLockCount());
  EXPECT_EQ(1u, outer.refs);
}

}  // namespace
