// Corners of Init and the type count: a binder that answers success but hands
// out nothing, and counts written in digits other than '0'..'9'.
#include <string>
#include <vector>

#include "tests/domain/DomainTest.h"

namespace {

typedef std::vector<std::wstring> Events;

class DomainAuditTest : public DomainTest {};

// Without a bound domain object there is no connection: every type count
// would have nothing to go to. Init refuses it like a failed binding.
TEST_F(DomainAuditTest, ABindingThatGivesNoObjectIsNoConnection) {
  fake_.bindGivesObject = false;
  EXPECT_EQ(E_UNEXPECTED, Init(L"/ctrl/CONFIG/dom"));
  EXPECT_EQ(L"Couldn't create controller connection:KelvaneImpl[104]; ", Trace());
  EXPECT_EQ((Events{L"OB created", L"OB.InitController(ctrl)", L"OB.CreateServiceObject",
                    L"BSO.QueryInterface(ITavCommandService)", L"Binder created",
                    L"Binder.BindUrl(0, /ctrl/CONFIG/dom, ITavDomainObject)", L"Binder freed",
                    L"OB freed", L"BSO freed"}),
            fake_.Events());
  EXPECT_EQ(0, fake_.LiveObjects());

  long count = 5;
  EXPECT_EQ(E_ABORT, kelvane_->GetNoOfTypes(nullptr, &count));
  EXPECT_EQ(5, count);
  EXPECT_TRUE(fake_.Sent().empty());

  // A later binding that does give an object connects as usual.
  fake_.bindGivesObject = true;
  EXPECT_EQ(S_OK, Init(L"/ctrl/CONFIG/dom"));
  fake_.AnswerText(S_OK, L"2");
  EXPECT_EQ(S_OK, kelvane_->GetNoOfTypes(nullptr, &count));
  EXPECT_EQ(2, count);
}

// The "%d" reading knows the digits '0'..'9' only. The run time's wcstol also
// reads Arabic-Indic and full-width digits, which are no count here.
TEST_F(DomainAuditTest, ACountIsWrittenInDigitsZeroToNine) {
  InitOk();
  const struct {
    const wchar_t* text;
    long count;
  } counts[] = {
      {L"7\u0663", 7},   // the reading stops at the first other character
      {L"12\uff17", 12},
      {L"\u00a0 8", 8},  // any white space first
  };
  for (const auto& c : counts) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    ScopedBstr text = MakeBstr(c.text);
    long count = -1;
    EXPECT_EQ(S_OK, kelvane_->UnpackNoOfTypes(LentBstr(text.Get()), &count));
    EXPECT_EQ(c.count, count);
  }
  for (const wchar_t* bad : {L"\u0663", L"\uff17", L"-\u0663", L" \uff11\uff12", L"\u00b2"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(bad)));
    ScopedBstr text = MakeBstr(bad);
    long count = -1;
    EXPECT_EQ(E_FAIL, kelvane_->UnpackNoOfTypes(LentBstr(text.Get()), &count));
    EXPECT_EQ(-1, count);
    EXPECT_EQ(L"UnpackNoOfTypes. Invalid data:KelvaneImpl[297]; ", Trace());
  }
}

}  // namespace
