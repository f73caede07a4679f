// GetNoOfTypes and UnpackNoOfTypes: the command, every failure row, the
// "%d" reading of the count and the refusal of counts that do not fit.
#include <string>
#include <vector>

#include "tests/domain/DomainTest.h"
#include "tests/support/AllocSeam.h"

namespace {

// A start value that no expected count equals, so a test can tell that a failed or asynchronous
// call left the caller's variable alone. GetNoOfTypes is driven through the fake controller's
// answers, while UnpackNoOfTypes gets its VARIANT straight from the test. Both need Init first,
// but they check in opposite order: GetNoOfTypes looks at the pointer before the initialised
// state, UnpackNoOfTypes after it. Failures of the inner call show in the outer one's trace as two
// entries, the inner first.
constexpr long kUnwritten = 12345;

class TypeCountTest : public DomainTest {};

TEST_F(TypeCountTest, SynchronousCountFromTheBoundDomainObject) {
  InitOk();
  fake_.AnswerText(S_OK, L"7");
  long count = kUnwritten;
  EXPECT_EQ(S_OK, kelvane_->GetNoOfTypes(nullptr, &count));
  EXPECT_EQ(7, count);
  ASSERT_NO_FATAL_FAILURE(ExpectOnlySent(L"Domain", L"Get", L"NumChilds", L"", nullptr));
  EXPECT_EQ(L"<null>", Trace());

  // S_FALSE from the controller comes back as it came, with the count.
  fake_.AnswerText(S_FALSE, L"9");
  FakeCallback callback;
  TavInParams rip = callback.Request(Sync, 3);
  EXPECT_EQ(S_FALSE, kelvane_->GetNoOfTypes(&rip, &count));
  EXPECT_EQ(9, count);
  EXPECT_EQ(&rip, fake_.SentAt(1).rip);
  EXPECT_EQ(0, callback.Calls());
}

TEST_F(TypeCountTest, AsynchronousRequestsReturnOnceAccepted) {
  InitOk();
  // Whatever the target put into the record is dropped, not unpacked.
  fake_.AnswerText(E_FAIL, L"not for us");
  // A success code other than S_OK still means accepted, and the asynchronous caller gets plain
  // S_OK for it.
  fake_.sendResult = S_FALSE;
  FakeCallback callback;
  // Values besides Async itself take the same path, so the count is unpacked for Sync only.
  for (int callType : {static_cast<int>(Async), 2, -1}) {
    SCOPED_TRACE(callType);
    TavInParams rip = callback.Request(static_cast<TavCallType>(callType));
    long count = kUnwritten;
    EXPECT_EQ(S_OK, kelvane_->GetNoOfTypes(&rip, &count));
    EXPECT_EQ(kUnwritten, count);
  }
  EXPECT_EQ(3u, fake_.Sent().size());
  EXPECT_EQ(0, callback.Calls());
  EXPECT_EQ(L"<null>", Trace());
}

// How a row calls: on an initialised component or not, with or without a
// place for the count.
enum Call : unsigned { kFresh = 0, kInitialised = 1, kNoCount = 2 };
// In the rows below the callback hears of a failure up to and including the send. Once the
// controller has answered a synchronous request, the return value alone carries the outcome.
enum Told : bool { kUntold = false, kTold = true };  // whether the callback hears of it

struct RequestFailure {
  const char* what;
  unsigned call;  // Call flags
  // A plain function pointer is enough, as the lambdas in the table capture nothing.
  void (*arrange)(FakeController&);
  HRESULT expected;
  const wchar_t* trace;
  Told told;
  // How many commands reach the controller: 0 when a check stops the request, 1 as soon as the
  // send is tried, even if it fails.
  size_t sent;
};

TEST(TypeCountFailureTest, EveryRowOfGetNoOfTypes) {
  auto nothing = [](FakeController&) {};
  const RequestFailure rows[] = {
      {"num_types null", kInitialised | kNoCount, nothing, E_POINTER, L":KelvaneImpl[316]; ",
       kTold, 0},
      {"num_types null before Init: the pointer first", kNoCount, nothing, E_POINTER,
       L":KelvaneImpl[316]; ", kTold, 0},
      {"not initialised", kFresh, nothing, E_ABORT,
       L"GetNoOfTypes. Helper used before initialized.:KelvaneImpl[322]; ", kTold, 0},
      {"send fails, the target gives a text", kInitialised,
       [](FakeController& f) {
         f.sendResult = E_ACCESSDENIED;
         f.errorText = L"No domain here. ";
       },
       E_ACCESSDENIED, L"No domain here. KelvaneImpl[333]; ", kTold, 1},
      {"send fails, no error source", kInitialised,
       [](FakeController& f) {
         f.sendResult = E_ACCESSDENIED;
         f.hasErrorSource = false;
       },
       E_ACCESSDENIED, L"KelvaneImpl[333]; ", kTold, 1},
      {"send fails, the refused query for the error source writes a pointer", kInitialised,
       [](FakeController& f) {
         f.sendResult = E_ACCESSDENIED;
         f.hasErrorSource = false;
         f.failedQueriesWriteUngiven = true;
       },
       E_ACCESSDENIED, L"KelvaneImpl[333]; ", kTold, 1},
      {"answer without a leading number", kInitialised,
       [](FakeController& f) { f.AnswerText(S_OK, L"abc"); }, E_FAIL,
       L"UnpackNoOfTypes. Invalid data:KelvaneImpl[297]; KelvaneImpl[344]; ", kUntold, 1},
      {"answer that does not fit in 32 bits", kInitialised,
       [](FakeController& f) { f.AnswerText(S_OK, L"2147483648"); }, E_FAIL,
       L"UnpackNoOfTypes. Invalid data:KelvaneImpl[297]; KelvaneImpl[344]; ", kUntold, 1},
      {"success status with VT_EMPTY data", kInitialised,
       [](FakeController& f) { f.AnswerValue(S_OK, VARIANT{}); }, E_FAIL,
       L"CKelvane::UnpackNoOfTypes. Empty VARIANT:KelvaneImpl[293]; KelvaneImpl[344]; ", kUntold,
       1},
      {"failure status with the controller's text", kInitialised,
       [](FakeController& f) { f.AnswerText(E_ACCESSDENIED, L"Locked. "); }, E_ACCESSDENIED,
       L"Locked. KelvaneImpl[350]; ", kUntold, 1},
      {"failure status without a text", kInitialised,
       [](FakeController& f) {
         VARIANT v{};
         v.vt = VT_I4;
         v.lVal = 3;
         f.AnswerValue(E_UNEXPECTED, v);
       },
       E_UNEXPECTED, L"Controller error, no errinfo available; KelvaneImpl[350]; ", kUntold, 1},
  };
  for (const RequestFailure& row : rows) {
    SCOPED_TRACE(row.what);
    RowStart start(row.arrange, row.call & kInitialised);
    if (!start.ready) continue;
    long count = kUnwritten;
    EXPECT_EQ(row.expected,
              start.kelvane->GetNoOfTypes(&start.rip, row.call & kNoCount ? nullptr : &count));
    EXPECT_EQ(kUnwritten, count);
    ExpectRowEnd(start.fake, start.kelvane, start.callback, row.expected, row.trace, row.sent, row.told);
  }
}

TEST_F(TypeCountTest, UnpackReadsTheCountAsPercentD) {
  InitOk();
  const struct {
    const wchar_t* text;
    // The lowest value is written as -2147483647L - 1 because long has 32 bits on Windows: the
    // literal 2147483648 does not fit it, and the minus sign is applied only afterwards.
    long count;
  } counts[] = {
      {L"12", 12},          {L"   12", 12},       {L"12 types", 12},
      {L"7abc", 7},         {L"-3", -3},          {L"+5", 5},
      {L"\t\n 4", 4},       {L"0x10", 0},         {L"000000000000000000042", 42},
      {L"2147483647", 2147483647L}, {L"-2147483648", -2147483647L - 1},
      // The digits are '0'..'9' only: the reading stops at any other digit.
      {L"7\u0663", 7},      {L"12\uff17", 12},
      {L"\u00a0 8", 8},    // any white space first
  };
  for (const auto& c : counts) {
    // PrintToString makes tabs, blanks and non-ASCII digits recognisable in a failure message.
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    // Owns the string during the call; the VARIANT made from it only lends it.
    ScopedBstr text = MakeBstr(c.text);
    long count = kUnwritten;
    EXPECT_EQ(S_OK, kelvane_->UnpackNoOfTypes(LentBstr(text.Get()), &count));
    EXPECT_EQ(c.count, count);
  }
  EXPECT_EQ(L"<null>", Trace());

  // No number at the start, or digits that do not fit: not a count.
  for (const wchar_t* bad : {L"abc", L"", L"   ", L"-", L"+ 5", L"2147483648", L"-2147483649",
                             L"99999999999999999999",
                             // Arabic-Indic, full-width and superscript digits are no count
                             L"\u0663", L"\uff17", L"-\u0663", L" \uff11\uff12", L"\u00b2"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(bad)));
    ScopedBstr text = MakeBstr(bad);
    long count = kUnwritten;
    EXPECT_EQ(E_FAIL, kelvane_->UnpackNoOfTypes(LentBstr(text.Get()), &count));
    EXPECT_EQ(kUnwritten, count);
    // An exact comparison on every pass, with no reset of the trace between them: each failure
    // replaces the text of the one before.
    EXPECT_EQ(L"UnpackNoOfTypes. Invalid data:KelvaneImpl[297]; ", Trace());
  }
}

TEST_F(TypeCountTest, UnpackTakesOnlyANonNullString) {
  InitOk();
  const wchar_t* refused = L"CKelvane::UnpackNoOfTypes. Empty VARIANT:KelvaneImpl[293]; ";
  // The lambda is run for the VARIANTs that must be refused. It checks the result and the
  // untouched count itself, and the expected trace is handed over as the first argument.
  ExpectOnlyANonNullStringUnpacks(refused, [&](VARIANT v) {
    long count = kUnwritten;
    EXPECT_EQ(E_FAIL, kelvane_->UnpackNoOfTypes(v, &count));
    EXPECT_EQ(kUnwritten, count);
  });
  ScopedBstr seven = MakeBstr(L"7");
  // The caller's VARIANT is neither changed nor freed.
  long count = kUnwritten;
  EXPECT_EQ(S_OK, kelvane_->UnpackNoOfTypes(LentBstr(seven.Get()), &count));
  EXPECT_EQ(7, count);
  EXPECT_EQ(L"7", std::wstring(seven.Get()));
}

TEST_F(TypeCountTest, UnpackChecksInitialisedBeforeThePointer) {
  ScopedBstr seven = MakeBstr(L"7");
  long count = kUnwritten;
  EXPECT_EQ(E_ABORT, kelvane_->UnpackNoOfTypes(LentBstr(seven.Get()), &count));
  EXPECT_EQ(L"UnpackNoOfTypes. Helper used before initialized:KelvaneImpl[283]; ", Trace());
  // Null pointer and missing Init together give E_ABORT, so the initialised check comes first;
  // after InitOk the same call gives E_POINTER.
  EXPECT_EQ(E_ABORT, kelvane_->UnpackNoOfTypes(LentBstr(seven.Get()), nullptr));
  EXPECT_EQ(kUnwritten, count);
  InitOk();
  EXPECT_EQ(E_POINTER, kelvane_->UnpackNoOfTypes(LentBstr(seven.Get()), nullptr));
  EXPECT_EQ(L":KelvaneImpl[288]; ", Trace());
}

}  // namespace
