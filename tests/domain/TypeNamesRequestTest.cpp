// GetAllTypeNames: the command it sends, its synchronous and asynchronous
// outcomes, and every failure row with its order of checks.
#include <string>
#include <vector>

#include "tests/domain/DomainTest.h"
#include "tests/domain/TypeNamesSupport.h"

namespace {

// The first tests follow a single request from the command to the names read out of the
// enumerator, and the table at the end walks through the failures on a new controller and
// component per row. Caller variables start with marker values, so the tests can tell what a call
// wrote: a synchronous success fills the retrieval parameters and the enumerator, while an
// asynchronous one only sets the enumerator pointer to null. InitOk must come before a request
// that is to be sent.
class TypeNamesRequestTest : public DomainTest {};

TEST_F(TypeNamesRequestTest, SynchronousRequestUnpacksTheAnswer) {
  InitOk();
  SetTrace(L"earlier");
  // Every name ends with a tab, the last one too, so five tabs make five names and no empty sixth.
  fake_.AnswerText(S_OK, L"a\tb\tc\td\te\t");
  FakeCallback callback;
  TavInParams rip = callback.Request(Sync, 5);
  TavRetrievalParams params = RetrieveAll();
  ComPtr<IEnumTypeNames> e;
  EXPECT_EQ(S_OK, kelvane_->GetAllTypeNames(&rip, &params, e.Receive()));
  ASSERT_TRUE(e);
  EXPECT_EQ((Names{L"a", L"b", L"c", L"d", L"e"}), RemainingNames(e.Get()));
  EXPECT_EQ(5u, params.mark);
  // The parameter went in as -2, the RetrieveAll mode, and comes back as the number of names.
  EXPECT_EQ(5, params.noOfElts);
  EXPECT_EQ(1, params.bLast);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(200u + i, params.cursor.cursor[i]);

  ASSERT_NO_FATAL_FAILURE(ExpectOnlySent(L"BSO", L"Get", L"TypeNames", L"", &rip));
  EXPECT_EQ(0, callback.Calls());
  EXPECT_EQ(L"earlier", Trace());
}

TEST_F(TypeNamesRequestTest, ASuccessCodeOtherThanSOkComesBackWithTheNames) {
  InitOk();
  fake_.AnswerText(S_FALSE, L"x\t");
  TavRetrievalParams params = RetrieveAll();
  ComPtr<IEnumTypeNames> e;
  EXPECT_EQ(S_FALSE, kelvane_->GetAllTypeNames(nullptr, &params, e.Receive()));
  ASSERT_TRUE(e);
  EXPECT_EQ((Names{L"x"}), RemainingNames(e.Get()));
  EXPECT_EQ(1, params.noOfElts);
}

TEST_F(TypeNamesRequestTest, AsynchronousRequestReturnsOnceAccepted) {
  InitOk();
  fake_.AnswerText(S_OK, L"not\tfor\tus\t");  // dropped, not unpacked
  FakeCallback callback;
  TavInParams rip = callback.Request(Async);
  TavRetrievalParams params = RetrieveAll();
  // A marker instead of null, because the point is that the call itself stores null here.
  IEnumTypeNames* e = kUntouchedEnum;
  EXPECT_EQ(S_OK, kelvane_->GetAllTypeNames(&rip, &params, &e));
  EXPECT_EQ(nullptr, e);
  // This and the next two values are the ones RetrieveAll filled in: with nothing unpacked, the
  // parameters stay as the caller set them.
  EXPECT_EQ(-2, params.noOfElts);
  EXPECT_EQ(111u, params.mark);
  EXPECT_EQ(333, params.bLast);
  EXPECT_EQ(1u, fake_.Sent().size());
  EXPECT_EQ(0, callback.Calls());
}

TEST_F(TypeNamesRequestTest, TheEnumeratorOutlivesTheComponent) {
  InitOk();
  fake_.AnswerText(S_OK, L"A\tB\t");
  TavRetrievalParams params = RetrieveAll();
  ComPtr<IEnumTypeNames> e;
  ASSERT_EQ(S_OK, kelvane_->GetAllTypeNames(nullptr, &params, e.Receive()));
  // Drops the test's reference to the component before the names are read. The enumerator must
  // hold them itself, since neither the component nor the controller's objects are left to ask.
  kelvane_.Reset();
  EXPECT_EQ(0, fake_.LiveObjects());  // the component let go of the controller too
  EXPECT_EQ((Names{L"A", L"B"}), RemainingNames(e.Get()));
}

// How a row calls: on an initialised component or not, and which of the
// caller's pointers it leaves out. A fresh call: not initialised, all given.
enum Call : unsigned {
  kFresh = 0,
  kInitialised = 1,
  kOtherRiid = 2,  // riid names another interface than the callback's
  kNoParams = 4,   // pRetPar null
  kNoEnum = 8,     // ppTypeNames null
};
// What the caller sees besides the result and the trace.
enum Outcome : unsigned {
  kUntold = 0,
  kTold = 1,         // the callback hears of it, once
  kEnumCleared = 2,  // *ppTypeNames was set to null
};

struct Row {
  const char* what;
  unsigned call;  // Call flags
  // Goes into the retrieval parameters. -2 is the supported mode; 10, 0 and -1 are refused.
  long noOfElts;
  void (*arrange)(FakeController&);
  HRESULT expected;
  const wchar_t* trace;
  unsigned outcome;  // Outcome flags
  size_t sent;
};

// Stands in rows that need no special answer, so that the loop can call arrange without a null
// check.
void Nothing(FakeController&) {}
void SendFailsWithText(FakeController& f) {
  f.sendResult = E_ACCESSDENIED;
  f.errorText = L"No service. ";
}
void SendFailsSilently(FakeController& f) {
  f.sendResult = E_ACCESSDENIED;
  f.hasErrorSource = false;
}
// The status is a success but the data is a number, so the failure arises in the unpacking and
// leaves two trace entries, [144] and then [264].
void AnswerIsNoString(FakeController& f) {
  VARIANT v{};
  v.vt = VT_I4;
  v.lVal = 3;
  f.AnswerValue(S_OK, v);
}
void StatusFailsWithText(FakeController& f) { f.AnswerText(E_ACCESSDENIED, L"Locked. "); }
// Here the status itself is a failure. The data is again no string, so the generic message takes
// the place of the controller's text.
void StatusFailsWithoutText(FakeController& f) {
  VARIANT v{};
  v.vt = VT_I4;
  f.AnswerValue(E_UNEXPECTED, v);
}

const wchar_t kNotInitialized[] =
    L"GetAllTypeNames. Helper used before initialized:KelvaneImpl[229]; ";
const wchar_t kOnlyRetrieveAll[] =
    L"GetAllTypeNames - Only the RetrieveAll retrieval mode is supported.:KelvaneImpl[243]; ";

// The rows follow the order of the checks: callback identifier, initialised state, the two
// pointers, retrieval mode, send, answer. Rows with two faults fix that order, such as a missing
// out pointer before Init, which gives E_ABORT and not E_POINTER. The enumerator is cleared once
// both pointers have passed, so from the retrieval mode on every row has kEnumCleared. The
// callback is told of failures up to the send, except for a wrong identifier.
const Row kRows[] = {
    {"riid names another interface", kInitialised | kOtherRiid, -2, Nothing, E_INVALIDARG,
     L":KelvaneImpl[224]; ", kUntold, 0},
    {"not initialised", kFresh, -2, Nothing, E_ABORT, kNotInitialized, kTold, 0},
    {"not initialised and no out pointer: the initialised check first", kNoEnum, -2, Nothing,
     E_ABORT, kNotInitialized, kTold, 0},
    {"not initialised and no retrieval parameters", kNoParams, -2, Nothing, E_ABORT,
     kNotInitialized, kTold, 0},
    {"no retrieval parameters", kInitialised | kNoParams, -2, Nothing, E_POINTER,
     L":KelvaneImpl[235]; ", kTold, 0},
    {"no out pointer", kInitialised | kNoEnum, -2, Nothing, E_POINTER, L":KelvaneImpl[235]; ",
     kTold, 0},
    {"a count instead of RetrieveAll", kInitialised, 10, Nothing, E_INVALIDARG,
     kOnlyRetrieveAll, kTold | kEnumCleared, 0},
    {"zero instead of RetrieveAll", kInitialised, 0, Nothing, E_INVALIDARG,
     kOnlyRetrieveAll, kTold | kEnumCleared, 0},
    {"-1 instead of RetrieveAll", kInitialised, -1, Nothing, E_INVALIDARG,
     kOnlyRetrieveAll, kTold | kEnumCleared, 0},
    {"send fails, the service gives a text", kInitialised, -2, SendFailsWithText,
     E_ACCESSDENIED, L"No service. KelvaneImpl[254]; ", kTold | kEnumCleared, 1},
    {"send fails, no error source", kInitialised, -2, SendFailsSilently,
     E_ACCESSDENIED, L"KelvaneImpl[254]; ", kTold | kEnumCleared, 1},
    {"the answer is no string: unpacking fails", kInitialised, -2, AnswerIsNoString,
     E_FAIL, L"UnpackTypeNames. Empty VARIANT:KelvaneImpl[144]; KelvaneImpl[264]; ",
     kEnumCleared, 1},
    {"failure status with the controller's text", kInitialised, -2, StatusFailsWithText,
     E_ACCESSDENIED, L"Locked. KelvaneImpl[270]; ", kEnumCleared, 1},
    {"failure status without a text", kInitialised, -2, StatusFailsWithoutText,
     E_UNEXPECTED, L"Controller error, no errinfo available; KelvaneImpl[270]; ", kEnumCleared, 1},
};

TEST(TypeNamesFailureTest, EveryRowOfGetAllTypeNames) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    RowStart start(row.arrange, row.call & kInitialised);
    if (!start.ready) continue;
    GUID other = IID_IKelvane;
    if (row.call & kOtherRiid) start.rip.riid = &other;
    TavRetrievalParams params = RetrieveAll();
    params.noOfElts = row.noOfElts;
    IEnumTypeNames* e = kUntouchedEnum;

    EXPECT_EQ(row.expected,
              start.kelvane->GetAllTypeNames(&start.rip, row.call & kNoParams ? nullptr : &params,
                                             row.call & kNoEnum ? nullptr : &e));
    EXPECT_EQ(row.outcome & kEnumCleared ? nullptr : kUntouchedEnum, e);
    EXPECT_EQ(row.noOfElts, params.noOfElts);
    EXPECT_EQ(111u, params.mark);
    ExpectRowEnd(start.fake, start.kelvane, start.callback, row.expected, row.trace, row.sent,
                 (row.outcome & kTold) != 0);
  }
}

}  // namespace
