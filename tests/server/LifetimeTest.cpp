// What an initialised object holds, and that its last Release gives each of
// the controller components back exactly once.
#include <string>
#include <vector>

#include "com/ScopedBstr.h"
#include "tests/server/ServerTest.h"
#include "tests/support/FakeController.h"

namespace {

typedef std::vector<std::wstring> Events;

class LifetimeTest : public ServerTest {
 protected:
  HRESULT Init(IKelvane* kelvane, const wchar_t* url) {
    ScopedBstr text;
    text.Assign(url);
    return kelvane->Init(text.Get());
  }
  FakeController fake_;
};

TEST_F(LifetimeTest, TheLastReleaseGivesTheConnectionBackOnce) {
  ASSERT_TRUE(fake_.Registered());
  ComPtr<IKelvane> kelvane = Create<IKelvane>(IID_IKelvane);
  ASSERT_TRUE(kelvane);
  ASSERT_EQ(S_OK, Init(kelvane.Get(), L"/ctrl/CONFIG/dom"));
  EXPECT_EQ(1, fake_.Live(FakeKind::kController));
  EXPECT_EQ(1, fake_.Live(FakeKind::kService));
  EXPECT_EQ(1, fake_.Live(FakeKind::kDomainObject));

  // Other references do not release anything.
  ComPtr<ITavHelperBase> helper;
  ASSERT_EQ(S_OK, kelvane.As(IID_ITavHelperBase, &helper));
  kelvane.Reset();
  EXPECT_EQ(3, fake_.LiveObjects());
  fake_.ClearEvents();

  helper.Reset();
  // The fields go in reverse order: the command service, the OB, the domain object.
  EXPECT_EQ((Events{L"BSO freed", L"OB freed", L"Domain freed"}), fake_.Events());
  EXPECT_EQ(0, fake_.LiveObjects());
  EXPECT_EQ(0, fake_.OverReleases());
}

TEST_F(LifetimeTest, AnAggregatedObjectDoesTheSame) {
  CountingOuter outer;
  ComPtr<IUnknown> inner;
  ASSERT_EQ(S_OK, Factory()->CreateInstance(&outer, IID_IUnknown, inner.ReceiveVoid()));
  ComPtr<IKelvane> kelvane;
  ASSERT_EQ(S_OK, inner.As(IID_IKelvane, &kelvane));
  ASSERT_EQ(S_OK, Init(kelvane.Get(), L"/ctrl/CONFIG/dom"));
  kelvane.Reset();  // the outer's reference
  EXPECT_EQ(3, fake_.LiveObjects());
  fake_.ClearEvents();

  inner.Reset();
  EXPECT_EQ((Events{L"BSO freed", L"OB freed", L"Domain freed"}), fake_.Events());
  EXPECT_EQ(0, fake_.LiveObjects());
  EXPECT_EQ(0, fake_.OverReleases());
  EXPECT_EQ(1u, outer.refs);
}

TEST_F(LifetimeTest, AnEnumeratorHoldsTheModuleOnItsOwn) {
  ComPtr<IKelvane> kelvane = Create<IKelvane>(IID_IKelvane);
  ASSERT_TRUE(kelvane);
  ASSERT_EQ(S_OK, Init(kelvane.Get(), L"/ctrl/CONFIG/dom"));
  ScopedBstr list;
  list.Assign(L"alpha\tbeta\t");
  VARIANT packed;
  packed.vt = VT_BSTR;
  packed.bstrVal = list.Get();
  TavRetrievalParams retrieval = {};
  ComPtr<IEnumTypeNames> names;
  ASSERT_EQ(S_OK, kelvane->UnpackTypeNames(packed, &retrieval, names.Receive()));

  // The object goes, with its connection; the enumerator keeps the module.
  kelvane.Reset();
  EXPECT_EQ(0, fake_.LiveObjects());
  EXPECT_EQ(S_FALSE, server_.CanUnloadNow());
  EXPECT_EQ(S_OK, names->Skip(2));  // both names are there
  EXPECT_EQ(S_FALSE, names->Skip(1));
  names.Reset();
  EXPECT_EQ(S_OK, server_.CanUnloadNow());
}

}  // namespace
