// SaveAs (its argument text, refused file names, the debugger output, the
// trace left alone) and Reset (its command and traces).
#include <string>
#include <vector>

#include "tests/domain/DomainTest.h"
#include "tests/support/ByteLengthBstr.h"
#include "tests/support/DebugOutputCapture.h"

namespace {

// Each test makes one or more calls on the fixture's component and then compares what it left
// behind: the returned status, the commands the fake controller received, the callback's results,
// the stored trace and the captured debugger output. InitOk has to run before a call that should
// reach the controller; without it the call ends in E_ABORT. The two methods differ in where a
// failure goes: SaveAs writes to the debugger and leaves the trace as it was, while Reset records
// its failures in the trace.
typedef std::vector<std::wstring> Pieces;

// Only the message varies. The tests compare the whole vector, so the number and order of the
// pieces count as well as their text.
Pieces DebuggerError(const wchar_t* message) {
  return {L"ReleaseErrorTrace: \nFile: ", L".\\KelvaneImpl", L"\nError: ", message, L"\n"};
}

class SaveAsTest : public DomainTest {
 protected:
  // The temporary string lives until the end of the full expression, so it is valid for the whole
  // call and freed right after. Taking a std::wstring instead of a pointer lets a name with a null
  // inside arrive here at its full length.
  HRESULT SaveAs(TavInParams* rip, const std::wstring& name) {
    return kelvane_->SaveAs(rip, MakeBstr(name).Get());
  }
};

TEST_F(SaveAsTest, SendsTheFileNameInsideTheArgumentText) {
  InitOk();
  EXPECT_EQ(S_OK, SaveAs(nullptr, L"file.cfg"));
  ASSERT_NO_FATAL_FAILURE(
      ExpectOnlySent(L"BSO", L"Get", L"SaveAs", L"-File \"file.cfg\" -Mode Normal", nullptr));
  EXPECT_EQ(29u, fake_.SentAt(0).argument.size());

  // U+007E and U+0080, the neighbours of the refused U+007F, are fine.
  EXPECT_EQ(S_OK, SaveAs(nullptr, L"a~\x80"));
  EXPECT_EQ(L"-File \"a~\x80\" -Mode Normal", fake_.LastSent().argument);

  // The longest name that fits; a blank, a backslash and non-ASCII are fine.
  const std::wstring longest = L"C:\\a b\\\u00e9" + std::wstring(478 - 8, L'x');
  ASSERT_EQ(478u, longest.size());
  EXPECT_EQ(S_OK, SaveAs(nullptr, longest));
  ASSERT_EQ(3u, fake_.Sent().size());
  EXPECT_EQ(L"-File \"" + longest + L"\" -Mode Normal", fake_.SentAt(2).argument);
  EXPECT_EQ(499u, fake_.SentAt(2).argument.size());
}

TEST_F(SaveAsTest, RefusesNamesThatWouldChangeOrCutTheCommand) {
  InitOk();
  SetTrace(L"earlier");
  const struct {
    const char* what;
    // A std::wstring, because rows with a null inside must pass an explicit length: built from the
    // bare literal, "Axes\0.backup" would end after 4 characters instead of 12.
    std::wstring name;
  } refused[] = {
      {"empty", L""},
      {"a double quote", L"a\" -Mode Other \"b"},
      {"a line feed", L"a\nb"},
      {"a tab", L"a\tb"},
      {"U+001F", L"a\x1f"},
      {"479 characters", std::wstring(479, L'x')},
      {"empty up to its first null", std::wstring(L"\0abc", 4)},
      // A null anywhere in the stored length would cut the name: the
      // controller would save under "Axes" and overwrite it.
      {"a null inside", std::wstring(L"Axes\0.backup", 12)},
      {"a null at its end", std::wstring(L"Axes\0", 5)},
      {"U+007F", L"a\x7f"},
      {"U+007F alone", L"\x7f"},
  };
  DebugOutputCapture debugger;
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    // A new callback for each row, so that the count of 1 below belongs to this row alone.
    FakeCallback callback;
    TavInParams rip = callback.Request(Sync, 5);
    EXPECT_EQ(E_INVALIDARG, SaveAs(&rip, r.name));
    ASSERT_EQ(1, callback.Calls());
    EXPECT_EQ(E_INVALIDARG, callback.Results()[0].status);
    // The callback gets the trace as it stands. SaveAs adds nothing to it on a refusal, so the
    // text set before the loop arrives here.
    EXPECT_EQ(L"earlier", callback.Results()[0].text);
  }
  FakeCallback callback;
  TavInParams rip = callback.Request(Sync);
  // Calls the component directly, since the helper above would turn its argument into a string and
  // could not pass null.
  EXPECT_EQ(E_INVALIDARG, kelvane_->SaveAs(&rip, nullptr));
  EXPECT_EQ(1, callback.Calls());
  EXPECT_TRUE(fake_.Sent().empty());
  EXPECT_EQ(L"earlier", Trace());
  // The capture was opened before the loop, so this covers the table and the null name: a refused
  // name is reported to the callback but not to the debugger.
  EXPECT_TRUE(debugger.Pieces().empty());
}

// A name of an odd number of bytes: its characters are checked without the
// last byte, which the command would carry with a byte of the null.
TEST_F(SaveAsTest, RefusesANameOfAnOddNumberOfBytes) {
  InitOk();
  const struct {
    const char* what;
    const char* bytes;
    UINT length;
  } refused[] = {
      {"name and U+007F's low byte", "n\0a\0m\0e\0\x7f", 9},
      {"Axes and one letter's byte", "A\0x\0e\0s\0b", 9},
      {"one byte", "a", 1},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    const ByteLengthBstr name(r.bytes, r.length);
    ASSERT_TRUE(name.Get());
    FakeCallback callback;
    TavInParams rip = callback.Request(Sync, 5);
    EXPECT_EQ(E_INVALIDARG, kelvane_->SaveAs(&rip, name.Get()));
    EXPECT_EQ(1, callback.Calls());
  }
  EXPECT_TRUE(fake_.Sent().empty());
}

TEST_F(SaveAsTest, UninitialisedWritesTheFivePiecesAndLeavesTheTrace) {
  SetTrace(L"earlier");
  DebugOutputCapture debugger;
  FakeCallback callback;
  TavInParams rip = callback.Request(Sync, 9);
  EXPECT_EQ(E_ABORT, SaveAs(&rip, L"file.cfg"));
  EXPECT_EQ(DebuggerError(L"CKelvane::SaveAs. Helper used before initialized."),
            debugger.Pieces());
  EXPECT_EQ(L"earlier", Trace());
  ASSERT_EQ(1, callback.Calls());
  EXPECT_EQ(E_ABORT, callback.Results()[0].status);
  EXPECT_EQ(L"earlier", callback.Results()[0].text);
  EXPECT_EQ(9u, callback.Results()[0].userDef);
}

TEST_F(SaveAsTest, AFailedSendGoesToTheDebuggerNotToAnErrorSource) {
  InitOk();
  fake_.sendResult = E_ACCESSDENIED;
  fake_.errorText = L"never asked for";
  DebugOutputCapture debugger;
  FakeCallback callback;
  TavInParams rip = callback.Request(Sync);
  EXPECT_EQ(E_ACCESSDENIED, SaveAs(&rip, L"file.cfg"));
  EXPECT_EQ(DebuggerError(L"CKelvane::SaveAs. Failed to send command to controller"),
            debugger.Pieces());
  // The send is the only event, so no error source was queried and the errorText set above stays
  // unused. Reset, in the same situation, puts that text into its trace.
  EXPECT_EQ((std::vector<std::wstring>{L"BSO.SendCommand"}), fake_.Events());
  EXPECT_EQ(L"<null>", Trace());
  ASSERT_EQ(1, callback.Calls());
  EXPECT_EQ(E_ACCESSDENIED, callback.Results()[0].status);
  EXPECT_EQ(L"<null>", callback.Results()[0].text);
}

TEST_F(SaveAsTest, TheControllersStatusComesBackUnrecorded) {
  InitOk();
  DebugOutputCapture debugger;
  FakeCallback callback;
  TavInParams sync = callback.Request(Sync);
  for (HRESULT status : {S_FALSE, E_ACCESSDENIED}) {
    fake_.AnswerText(status, L"Disk full. ");
    EXPECT_EQ(status, SaveAs(&sync, L"file.cfg"));
  }
  TavInParams async = callback.Request(Async);
  // The fake still holds the E_ACCESSDENIED answer from the loop's last pass. An asynchronous call
  // returns S_OK all the same, because it does not look at the status in the record.
  EXPECT_EQ(S_OK, SaveAs(&async, L"file.cfg"));
  EXPECT_EQ(3u, fake_.Sent().size());
  EXPECT_EQ(0, callback.Calls());
  EXPECT_EQ(L"<null>", Trace());
  EXPECT_TRUE(debugger.Pieces().empty());
}

class ResetTest : public DomainTest {};

TEST_F(ResetTest, SendsSetResetToTheCommandService) {
  InitOk();
  fake_.AnswerText(S_FALSE, L"");
  EXPECT_EQ(S_FALSE, kelvane_->Reset(nullptr));
  ASSERT_NO_FATAL_FAILURE(ExpectOnlySent(L"BSO", L"Set", L"Reset", L"", nullptr));
  FakeCallback callback;
  // A call type of 2 takes the asynchronous path, so the E_FAIL answered next is dropped and Reset
  // returns S_OK.
  TavInParams async = callback.Request(static_cast<TavCallType>(2));
  fake_.AnswerText(E_FAIL, L"dropped");
  EXPECT_EQ(S_OK, kelvane_->Reset(&async));
  EXPECT_EQ(0, callback.Calls());
  EXPECT_EQ(L"<null>", Trace());
}

// Three failures in a row on one component: before Init, in the send, and in the controller's
// status. Each trace is compared whole, so a failure must replace the previous trace and not
// extend it. The callback's count runs on through the stages.
TEST_F(ResetTest, FailureTraces) {
  FakeCallback callback;
  TavInParams rip = callback.Request(Sync, 4);
  EXPECT_EQ(E_ABORT, kelvane_->Reset(&rip));
  EXPECT_EQ(L"Reset. Helper used before initialized.:KelvaneImpl[418]; ", Trace());
  EXPECT_EQ(1, callback.Calls());

  InitOk();
  fake_.sendResult = E_ACCESSDENIED;
  fake_.errorText = L"Controller busy. ";
  EXPECT_EQ(E_ACCESSDENIED, kelvane_->Reset(&rip));
  EXPECT_EQ(L"Controller busy. KelvaneImpl[429]; ", Trace());
  ASSERT_EQ(2, callback.Calls());
  EXPECT_EQ(E_ACCESSDENIED, callback.Results()[1].status);
  EXPECT_EQ(L"Controller busy. KelvaneImpl[429]; ", callback.Results()[1].text);

  // The send must succeed again, or the request would stop at the send failure and not get as far
  // as the status answered below.
  fake_.sendResult = S_OK;
  fake_.AnswerText(E_UNEXPECTED, L"Domain locked. ");
  EXPECT_EQ(E_UNEXPECTED, kelvane_->Reset(&rip));
  EXPECT_EQ(L"Domain locked. KelvaneImpl[438]; ", Trace());
  EXPECT_EQ(2, callback.Calls());  // a synchronous outcome is not completed
}

}  // namespace
