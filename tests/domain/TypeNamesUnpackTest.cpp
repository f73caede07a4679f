// UnpackTypeNames: how the packed list splits into names, what it writes,
// and every failure row with its order of checks.
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "com/ComModule.h"
#include "tests/domain/DomainTest.h"
#include "tests/domain/TypeNamesSupport.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/Sweep.h"

namespace {

// No field of `p` differs from what RetrieveAll() put there.
void ExpectUnwritten(const TavRetrievalParams& p) {
  TavRetrievalParams before = RetrieveAll();
  EXPECT_EQ(0, std::memcmp(&before, &p, sizeof p));
}

class TypeNamesUnpackTest : public DomainTest {};

TEST_F(TypeNamesUnpackTest, SplitsTheListAtEachTab) {
  InitOk();
  const struct {
    std::wstring list;  // may hold a null inside
    Names names;
  } cases[] = {
      {L"A\tB\t", {L"A", L"B"}},
      {L"A\tB", {L"A"}},  // text after the last TAB is no name
      {L"A\t\tB\t", {L"A", L"", L"B"}},
      {L"\tA\t", {L"", L"A"}},
      {L"", {}},
      {L"AB", {}},
      {std::wstring(L"A\tB\0C\t", 6), {L"A"}},  // the list ends at the first null
      {L"caf\u00e9 \u03a9\t\u00b2\t", {L"caf\u00e9 \u03a9", L"\u00b2"}},
  };
  SetTrace(L"earlier");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.list));
    ScopedBstr list = MakeBstr(c.list);
    TavRetrievalParams params = RetrieveAll();
    ComPtr<IEnumTypeNames> e;
    EXPECT_EQ(S_OK, kelvane_->UnpackTypeNames(LentBstr(list.Get()), &params, e.Receive()));
    ASSERT_TRUE(e);
    EXPECT_EQ(c.names, RemainingNames(e.Get()));
    EXPECT_EQ(c.names.size(), params.mark);
    EXPECT_EQ(static_cast<long>(c.names.size()), params.noOfElts);
    EXPECT_EQ(1, params.bLast);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(200u + i, params.cursor.cursor[i]);
    // The caller's string is only read.
    EXPECT_EQ(c.list, std::wstring(list.Get(), list.Length()));
  }
  EXPECT_EQ(L"earlier", Trace());
}

// The caller's list while a call reads it, and what it is changed to once
// the first name is being copied out.
BSTR g_changingList = nullptr;
std::wstring g_changedTo;

void ChangeTheListOnce(const wchar_t*, UINT) {
  if (!g_changingList) return;
  std::memcpy(g_changingList, g_changedTo.data(), g_changedTo.size() * sizeof(wchar_t));
  g_changingList = nullptr;
}

TEST_F(TypeNamesUnpackTest, AListThatChangesUnderTheCallIsNotReadPastANull) {
  // A caller (another thread, say) changes its string after the names were
  // counted: the second pass stops at the null as the first one did, and
  // never reads what lies beyond it.
  InitOk();
  const struct {
    std::wstring before, after;
    Names names;
  } cases[] = {
      {L"A\tB\tC\t", std::wstring(L"A\t\0\tC\t", 6), {L"A"}},
      {L"A\tB\tC\t", std::wstring(L"A\tB\0C\t", 6), {L"A"}},
      {L"A\tB\tC\t", std::wstring(L"A\tBC\0\t", 6), {L"A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.after));
    ScopedBstr list = MakeBstr(c.before);
    g_changedTo = c.after;
    g_changingList = list.Get();
    seam::SetStringLenObserver(&ChangeTheListOnce);
    TavRetrievalParams params = RetrieveAll();
    ComPtr<IEnumTypeNames> e;
    const HRESULT hr = kelvane_->UnpackTypeNames(LentBstr(list.Get()), &params, e.Receive());
    seam::SetStringLenObserver(nullptr);
    ASSERT_EQ(nullptr, g_changingList);  // the list did change under the call
    EXPECT_EQ(S_OK, hr);
    ASSERT_TRUE(e);
    EXPECT_EQ(c.names, RemainingNames(e.Get()));
    EXPECT_EQ(c.names.size(), params.mark);
    EXPECT_EQ(static_cast<long>(c.names.size()), params.noOfElts);
  }
}

TEST_F(TypeNamesUnpackTest, TheEnumeratorOutlivesTheComponent) {
  InitOk();
  ScopedBstr list = MakeBstr(L"A\tB\tC\t");
  TavRetrievalParams params = RetrieveAll();
  ComPtr<IEnumTypeNames> e;
  ASSERT_EQ(S_OK, kelvane_->UnpackTypeNames(LentBstr(list.Get()), &params, e.Receive()));
  // The client holds the only reference, on the pointer that QueryInterface
  // gives for IEnumTypeNames.
  ASSERT_TRUE(e);
  EXPECT_EQ(2u, e->AddRef());
  EXPECT_EQ(1u, e->Release());
  {
    ComPtr<IEnumTypeNames> asked;
    ASSERT_EQ(S_OK, e->QueryInterface(IID_IEnumTypeNames, asked.ReceiveVoid()));
    EXPECT_EQ(e.Get(), asked.Get());
  }
  const LONG locks = g_module.GetLockCount();
  kelvane_.Reset();
  EXPECT_EQ(locks - 1,
            g_module.GetLockCount());  // the component's lock went, the enumerator's stays
  EXPECT_EQ((Names{L"A", L"B", L"C"}), RemainingNames(e.Get()));
  const long live = seam::LiveBstrs();
  e.Reset();
  EXPECT_EQ(live - 3, seam::LiveBstrs());
  EXPECT_EQ(locks - 2, g_module.GetLockCount());
}

TEST_F(TypeNamesUnpackTest, RefusesMissingPointersBeforeTheInitialisedCheck) {
  ScopedBstr list = MakeBstr(L"A\t");
  for (bool initialised : {false, true}) {
    SCOPED_TRACE(initialised ? "initialised" : "not initialised");
    if (initialised) InitOk();
    TavRetrievalParams params = RetrieveAll();
    IEnumTypeNames* e = kUntouchedEnum;
    EXPECT_EQ(E_POINTER, kelvane_->UnpackTypeNames(LentBstr(list.Get()), nullptr, &e));
    EXPECT_EQ(kUntouchedEnum, e);
    EXPECT_EQ(L":KelvaneImpl[133]; ", Trace());
    SetTrace(L"");
    EXPECT_EQ(E_POINTER, kelvane_->UnpackTypeNames(LentBstr(list.Get()), &params, nullptr));
    ExpectUnwritten(params);
    EXPECT_EQ(L":KelvaneImpl[133]; ", Trace());
  }
}

TEST_F(TypeNamesUnpackTest, RefusesUseBeforeInit) {
  ScopedBstr list = MakeBstr(L"A\t");
  TavRetrievalParams params = RetrieveAll();
  IEnumTypeNames* e = kUntouchedEnum;
  EXPECT_EQ(E_ABORT, kelvane_->UnpackTypeNames(LentBstr(list.Get()), &params, &e));
  EXPECT_EQ(nullptr, e);
  ExpectUnwritten(params);
  EXPECT_EQ(L"UnpackTypeNames. Helper used before initialized:KelvaneImpl[139]; ", Trace());
}

// Every other kind of VARIANT is refused, and neither changed nor freed.
TEST_F(TypeNamesUnpackTest, TakesOnlyANonNullString) {
  InitOk();
  ExpectOnlyANonNullStringUnpacks(L"UnpackTypeNames. Empty VARIANT:KelvaneImpl[144]; ", [&](VARIANT v) {
    TavRetrievalParams params = RetrieveAll();
    IEnumTypeNames* e = kUntouchedEnum;
    EXPECT_EQ(E_FAIL, kelvane_->UnpackTypeNames(v, &params, &e));
    EXPECT_EQ(nullptr, e);
    ExpectUnwritten(params);
  });
}

// Each allocation fails in turn: the enumerator object, its lock, the array
// of names, then each name. Nothing is left behind and nothing is written.
TEST_F(TypeNamesUnpackTest, EveryOutOfMemoryPathLeavesNothing) {
  InitOk();
  ScopedBstr list = MakeBstr(L"A\t\tC\t");
  const wchar_t* const expected[] = {
      L"Can't create enum object!:KelvaneImpl[165]; ",
      L"Can't create enum object!:KelvaneImpl[165]; ",
      L":KelvaneImpl[173]; ",
      L":KelvaneImpl[184]; ",
      L":KelvaneImpl[184]; ",
      L":KelvaneImpl[184]; ",
  };
  SetTrace(L"");  // a trace to start from: each failure replaces it
  const long live = seam::LiveBstrs();
  const LONG locks = g_module.GetLockCount();
  const long points = seam::Sweep("UnpackTypeNames of three names", [&](seam::Injection& fault) {
    TavRetrievalParams params = RetrieveAll();
    IEnumTypeNames* e = kUntouchedEnum;
    fault.Arm();
    const HRESULT hr = kelvane_->UnpackTypeNames(LentBstr(list.Get()), &params, &e);
    if (!fault.Disarm()) {
      ASSERT_EQ(S_OK, hr);
      ComPtr<IEnumTypeNames> made;
      made.Attach(e);
      EXPECT_EQ((Names{L"A", L"", L"C"}), RemainingNames(made.Get()));
      return;
    }
    EXPECT_EQ(E_OUTOFMEMORY, hr);
    EXPECT_EQ(nullptr, e);
    ExpectUnwritten(params);
    ASSERT_LE(static_cast<size_t>(fault.K()), std::size(expected));
    EXPECT_EQ(expected[fault.K() - 1], Trace());
    EXPECT_EQ(live, seam::LiveBstrs());  // the trace itself, nothing more
    EXPECT_EQ(locks, g_module.GetLockCount());
    SetTrace(L"");
    EXPECT_EQ(live, seam::LiveBstrs());
  });
  // With every allocation granted, the call needs exactly these six.
  EXPECT_EQ(static_cast<long>(std::size(expected)), points);
}

}  // namespace
