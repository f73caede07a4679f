// Null for every pointer parameter of every method: the component (before
// and after Init), its helper interfaces, its enumerators, its aggregate,
// its class object and the exports. Each call gives its exact result and
// trace, tells the callback exactly when it must, and writes through no
// null pointer.
#include <gtest/gtest.h>

#include <functional>

#include "domain/Kelvane.h"
#include "tests/reliability/ConnectedFixture.h"
#include "tests/support/Figures.h"
#include "tests/reliability/ModuleStarted.h"
#include "tests/support/CountingOuter.h"

namespace rel {
namespace {

// Runs calls that pass null through tables of rows, each with its expected result, trace and
// number of callbacks. RunAll puts a known trace on the object, makes the call and compares all
// three, so a row depends on no earlier row's trace. The first test does this for an initialised
// component and then for one that never saw Init; the second checks enumerators, aggregation and
// the class object by direct assertions. kUnchanged is a marker that RunAll replaces by the trace
// it set itself.
const Trace kUnchanged = Trace(L"<unchanged>");

struct Row {
  const char* call;
  std::function<HRESULT()> run;
  HRESULT expected;
  Trace trace;  // kUnchanged: the trace before the call
  int told;     // callback calls
};

class NullPointerTest : public ConnectedFixture {
 protected:
  // The base fixture goes first, because the two interfaces are asked of the kelvane_ it provides.
  // Both belong to that same object, so their rows can be checked through its trace.
  void SetUp() override {
    ConnectedFixture::SetUp();
    fake_.AnswerText(S_OK, L"7\t");  // a list of one name, and a count of 7
    fresh_ = NewKelvane();
    ASSERT_EQ(S_OK, kelvane_->QueryInterface(IID_ITavSubscribe, subscribe_.ReceiveVoid()));
    ASSERT_EQ(S_OK, kelvane_->QueryInterface(IID_ITavHelperBase, helper_.ReceiveVoid()));
  }
  // The references go before the base fixture is torn down; left to the member destructors, they
  // would outlive it.
  void TearDown() override {
    fresh_.Reset();
    subscribe_.Reset();
    helper_.Reset();
    ConnectedFixture::TearDown();
  }

  // `traced` must be the object that the rows call, or the trace read back would be another
  // object's. Returns the number of rows, which the test adds to its figures.
  long RunAll(IKelvane* traced, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.call);
      SetTrace(traced, L"earlier");
      // Callbacks are counted from here, so a row with told 0 also fails if an unexpected one
      // arrives.
      const int calls = callback_.Calls();
      EXPECT_EQ(row.expected, row.run()) << std::hex;
      EXPECT_EQ(row.trace == kUnchanged ? Trace(L"earlier") : row.trace, ReadTrace(traced));
      EXPECT_EQ(calls + row.told, callback_.Calls());
      // A missing callback has already been reported above; without the second condition Last()
      // would be read although this call added nothing to it.
      if (row.told && callback_.Calls() > calls) {
        EXPECT_EQ(row.expected, callback_.Last().status);
      }
      EXPECT_TRUE(TraceLockFree(traced));
    }
    return static_cast<long>(rows.size());
  }

  ComPtr<IKelvane> fresh_;  // never initialised
  ComPtr<ITavSubscribe> subscribe_;
  ComPtr<ITavHelperBase> helper_;
};

// The null out pointers of GetNoOfTypes and GetAllTypeNames, before and after
// Init, are rows of those requests' failure tables in the domain tests, with
// the same checks; the rest are here.
TEST_F(NullPointerTest, TheComponentsMethods) {
  TavInParams rip = callback_.Request(Sync, 3);
  // A copy of the working request with only riid cleared, so the callback is still there. The rows
  // using it expect E_INVALIDARG and no callback.
  TavInParams nullRiid = rip;
  nullRiid.riid = nullptr;
  TavInParams noCallback = {nullptr, nullptr, Sync, 0, 0, 0, 0};
  TavRetrievalParams ret = {};
  ret.noOfElts = -2;
  ComPtr<IEnumTypeNames> e;
  long n = 0;
  unsigned long cookie = 0;
  ScopedBstr list = MakeBstr(L"A\t"), seven = MakeBstr(L"7"), file = MakeBstr(L"f.cfg");
  IKelvane* k = kelvane_.Get();
  // ret is shared by the rows, so noOfElts is put back to -2 before each request; otherwise a row
  // would start from what an earlier call left there.
  auto all = [&](TavInParams* r) {
    ret.noOfElts = -2;
    return k->GetAllTypeNames(r, &ret, e.Receive());
  };
  // Only the rows that pass &rip expect a callback: SaveAs without a file and Subscribe without
  // its out pointers. A null request is no error in itself; those rows expect S_OK, or E_NOTIMPL
  // from the subscription methods. The lambdas hold references to the locals above, which must
  // therefore outlive RunAll.
  const std::vector<Row> rows = {
      {"Init(null)", [&] { return k->Init(nullptr); }, E_INVALIDARG,
       Trace(L"Invalid URL:KelvaneImpl[51]; "), 0},
      {"GetAllTypeNames(null rip)", [&] { return all(nullptr); }, S_OK, kUnchanged, 0},
      {"GetAllTypeNames(riid null, a callback)", [&] { return all(&nullRiid); }, E_INVALIDARG,
       Trace(L":KelvaneImpl[224]; "), 0},
      {"GetAllTypeNames(riid and callback null)", [&] { return all(&noCallback); }, S_OK, kUnchanged,
       0},
      {"UnpackTypeNames(pRetPar null)",
       [&] { return k->UnpackTypeNames(LentBstr(list.Get()), nullptr, e.Receive()); }, E_POINTER,
       Trace(L":KelvaneImpl[133]; "), 0},
      {"UnpackTypeNames(ppTypeNames null)",
       [&] { return k->UnpackTypeNames(LentBstr(list.Get()), &ret, nullptr); }, E_POINTER,
       Trace(L":KelvaneImpl[133]; "), 0},
      {"GetNoOfTypes(null rip)", [&] { return k->GetNoOfTypes(nullptr, &n); }, S_OK, kUnchanged, 0},
      {"GetNoOfTypes(riid null, a callback)", [&] { return k->GetNoOfTypes(&nullRiid, &n); },
       E_INVALIDARG, Trace(L":KelvaneImpl[311]; "), 0},
      {"UnpackNoOfTypes(num_types null)",
       [&] { return k->UnpackNoOfTypes(LentBstr(seven.Get()), nullptr); }, E_POINTER,
       Trace(L":KelvaneImpl[288]; "), 0},
      {"SaveAs(destfile null)", [&] { return k->SaveAs(&rip, nullptr); }, E_INVALIDARG, kUnchanged,
       1},
      {"SaveAs(null rip)", [&] { return k->SaveAs(nullptr, file.Get()); }, S_OK, kUnchanged, 0},
      {"SaveAs(riid null, a callback)", [&] { return k->SaveAs(&nullRiid, file.Get()); },
       E_INVALIDARG, kUnchanged, 0},
      {"Reset(null)", [&] { return k->Reset(nullptr); }, S_OK, kUnchanged, 0},
      {"Reset(riid null, a callback)", [&] { return k->Reset(&nullRiid); }, E_INVALIDARG,
       Trace(L":KelvaneImpl[413]; "), 0},
      {"Subscribe(all null)", [&] { return subscribe_->Subscribe(nullptr, nullptr, nullptr); },
       E_NOTIMPL, kUnchanged, 0},
      {"Subscribe(pRep and cookie null)", [&] { return subscribe_->Subscribe(&rip, nullptr, nullptr); },
       E_NOTIMPL, kUnchanged, 1},
      {"Subscribe(riid null, a callback)",
       [&] { return subscribe_->Subscribe(&nullRiid, nullptr, &cookie); }, E_INVALIDARG,
       Trace(L":KelvaneImpl[456]; "), 0},
      {"Unsubscribe(null)", [&] { return subscribe_->Unsubscribe(nullptr, 0); }, E_NOTIMPL,
       kUnchanged, 0},
      {"Unsubscribe(riid null, a callback)", [&] { return subscribe_->Unsubscribe(&nullRiid, 0); },
       E_INVALIDARG, Trace(L":KelvaneImpl[469]; "), 0},
      {"GetLastErrorInfo(null)", [&] { return helper_->GetLastErrorInfo(nullptr); }, E_POINTER,
       kUnchanged, 0},
      {"GetBaseErrorInfo(null)",
       [&] { return static_cast<ITavBase*>(static_cast<CKelvane*>(k))->GetBaseErrorInfo(nullptr); },
       E_POINTER, kUnchanged, 0},
      {"SetLastErrorInfo(null)", [&] { return helper_->SetLastErrorInfo(nullptr); }, E_FAIL,
       Trace(L""), 0},
      {"QueryInterface(ppv null)", [&] { return k->QueryInterface(IID_IKelvane, nullptr); },
       E_POINTER, kUnchanged, 0},
  };
  long tried = RunAll(k, rows);

  // Before Init the checks come in their own order.
  IKelvane* f = fresh_.Get();
  // UnpackTypeNames looks at its pointers first and still gives E_POINTER, while UnpackNoOfTypes
  // and SaveAs find the missing Init first and give E_ABORT. After Init the same null arguments
  // gave E_POINTER and E_INVALIDARG for those two.
  const std::vector<Row> before = {
      {"UnpackTypeNames(both null) before Init",
       [&] { return f->UnpackTypeNames(LentBstr(list.Get()), nullptr, nullptr); }, E_POINTER,
       Trace(L":KelvaneImpl[133]; "), 0},
      {"UnpackNoOfTypes(num_types null) before Init",
       [&] { return f->UnpackNoOfTypes(LentBstr(seven.Get()), nullptr); }, E_ABORT,
       Trace(L"UnpackNoOfTypes. Helper used before initialized:KelvaneImpl[283]; "), 0},
      {"SaveAs(destfile null) before Init", [&] { return f->SaveAs(&rip, nullptr); }, E_ABORT,
       kUnchanged, 1},
  };
  // These rows call fresh_, so its trace is the one to set and read.
  tried += RunAll(f, before);
  figures::Add("hostile inputs", "null pointers", tried);
}

TEST_F(NullPointerTest, EnumeratorsClassObjectAndExports) {
  ComPtr<IEnumTypeNames> e = EnumOver({L"a", L"b", L"c"});
  ComPtr<ITavEnumInternal> internal;
  ASSERT_EQ(S_OK, e->QueryInterface(IID_ITavEnumInternal, internal.ReceiveVoid()));
  BSTR slots[2] = {};
  // 9 is a value that none of the refused calls may replace; it is checked after all four.
  ULONG fetched = 9;
  EXPECT_EQ(E_POINTER, e->RemNext(1, nullptr, &fetched));
  // A null array is refused even when no names are asked for.
  EXPECT_EQ(E_POINTER, e->RemNext(0, nullptr, &fetched));
  EXPECT_EQ(E_POINTER, e->RemNext(2, slots, nullptr));
  // The count may be left out only when exactly one name is asked for: 2 and 0 are both refused.
  EXPECT_EQ(E_POINTER, e->RemNext(0, slots, nullptr));
  EXPECT_EQ(9u, fetched);
  EXPECT_EQ(nullptr, slots[0]);
  // Getting "a" here also shows that the four refused calls did not move the position.
  EXPECT_EQ(S_OK, e->RemNext(1, slots, nullptr)) << "one name needs no count";
  ScopedBstr first(slots[0]);
  EXPECT_EQ(std::wstring(L"a"), first.Get());
  EXPECT_EQ(E_POINTER, e->Clone(nullptr));
  EXPECT_EQ(S_OK, internal->GetItems(nullptr, nullptr));
  ULONG count = 0;
  EXPECT_EQ(S_OK, internal->GetItems(&count, nullptr));
  // All three stored names are counted, although one has already been fetched.
  EXPECT_EQ(3u, count);
  EXPECT_EQ(E_POINTER, e->QueryInterface(IID_IEnumTypeNames, nullptr));
  EXPECT_EQ(E_POINTER, internal->QueryInterface(IID_IUnknown, nullptr));

  EXPECT_EQ(E_POINTER, CKelvane::CreateInstance(nullptr, IID_IKelvane, nullptr));
  CountingOuter outer;
  EXPECT_EQ(E_POINTER, CKelvane::CreateInstance(&outer, IID_IUnknown, nullptr));
  ComPtr<IUnknown> inner;
  // COM lets an aggregated object be created only with IID_IUnknown; the pointer returned is the
  // inner object's own IUnknown, through which it is released.
  ASSERT_EQ(S_OK, CKelvane::CreateInstance(&outer, IID_IUnknown, inner.ReceiveVoid()));
  EXPECT_EQ(E_POINTER, inner->QueryInterface(IID_IKelvane, nullptr));
  inner.Reset();
  // With the inner object gone, the outer is back at one reference: neither the refused creation
  // nor the successful one has kept any.
  EXPECT_EQ(1u, outer.refs);

  // Declared before `factory` and so destroyed after it: the class object is released while the
  // module is still started.
  ModuleStarted module;
  EXPECT_EQ(E_POINTER, DllGetClassObject(CLSID_Kelvane, IID_IClassFactory, nullptr));
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(S_OK, DllGetClassObject(CLSID_Kelvane, IID_IClassFactory, factory.ReceiveVoid()));
  EXPECT_EQ(E_POINTER, factory->CreateInstance(nullptr, IID_IKelvane, nullptr));
  EXPECT_EQ(E_POINTER, factory->CreateInstance(&outer, IID_IUnknown, nullptr));
  EXPECT_EQ(E_POINTER, factory->QueryInterface(IID_IClassFactory, nullptr));
}

}  // namespace
}  // namespace rel
