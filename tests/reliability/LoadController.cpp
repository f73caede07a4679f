/*
 * Answers each command from the plan number in the request's `cid` alone, so concurrent threads
 * need no shared script. SendCommand either refuses the send or passes the plan and attribute to
 * Outcome, which builds the answer. After a refusal, GetErrorText supplies the matching text
 * through thread-local state, so it has to run on the thread that sent. Only the count of unknown
 * URLs is changed across threads.
 */
#include "tests/reliability/LoadController.h"

#include <cwchar>

namespace rel {
namespace {

thread_local int t_thread = 0;
// A thread that never calls SetThread answers as thread 0.
thread_local std::wstring t_statusText = LoadController::StatusText(0);
thread_local bool t_errorHasText = false;  // what the last failed send left

volatile LONG g_unknownUrls = 0;

// Built once, on first use; C++ makes that initialisation safe when several threads arrive
// together.
const std::wstring& Listed() {
  static const std::wstring list = LoadController::NameList();
  return list;
}

fake::Answer Text(HRESULT status, const std::wstring& text) {
  return fake::Answer::Text(status, text.c_str(), static_cast<UINT>(text.size()));
}

fake::Answer Number(HRESULT status, LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return fake::Answer::Value(status, v);
}

// The outcome of one accepted command, as the plan and the command say.
fake::Answer Outcome(Plan plan, const wchar_t* attribute) {
  const bool names = attribute && std::wcscmp(attribute, L"TypeNames") == 0;
  const bool count = attribute && std::wcscmp(attribute, L"NumChilds") == 0;
  static const std::wstring kCount = L"42", kNotACount = L"abc";
  switch (plan) {
    case Plan::kStatusWithText: return Text(kStatusFailed, t_statusText);
    case Plan::kStatusWithoutText: return Number(kStatusFailedWithoutText, 3);
    case Plan::kBadData:
      if (names) return Number(S_OK, 7);
      if (count) return Text(S_OK, kNotACount);
      // Neither names nor a count were asked for, so there is nothing to spoil: the same answer as
      // kAnswer.
      return {};
    default:
      if (names) return Text(S_OK, Listed());
      if (count) return Text(S_OK, kCount);
      return {};
  }
}

}  // namespace

LoadController::LoadController(DWORD apartment) : components_(*this, {apartment, false, nullptr}) {}

fake::Answer LoadController::SendCommand(const fake::Command& command) {
  const bool known = command.url && (std::wcscmp(command.url, kUrls[0]) == 0 ||
                                     std::wcscmp(command.url, kUrls[1]) == 0);
  // A null URL counts as unknown too. The command is still answered by its plan.
  if (!known) InterlockedIncrement(&g_unknownUrls);
  const Plan plan = command.rip ? static_cast<Plan>(command.rip->cid) : Plan::kAnswer;
  if (plan == Plan::kSendFailsWithText || plan == Plan::kSendFailsSilently) {
    // Accepted commands leave this flag alone, so it describes the last refused send, not the last
    // command.
    t_errorHasText = plan == Plan::kSendFailsWithText;
    return fake::Answer::Failure(t_errorHasText ? kSendRefused : kSendRefusedSilently);
  }
  // Accepted: an asynchronous request's outcome goes to its callback at once.
  fake::Answer answer = Outcome(plan, command.attribute);
  answer.delivery = fake::Delivery::kCallbackNow;
  return answer;
}

HRESULT LoadController::GetErrorText(fake::Kind, BSTR* text) {
  if (t_errorHasText) {
    const std::wstring t = ErrorText(t_thread);
    *text = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
  }
  // After a silent refusal this is still S_OK, with *text left unwritten.
  return S_OK;
}

void LoadController::SetThread(int thread) {
  t_thread = thread;
  t_statusText = StatusText(thread);
}

std::wstring LoadController::ErrorText(int thread) {
  return L"send refused (t" + std::to_wstring(thread) + L")";
}
std::wstring LoadController::StatusText(int thread) {
  return L"status failed (t" + std::to_wstring(thread) + L")";
}
const wchar_t* const LoadController::kUrls[2] = {L"/load/CONFIG/dom", L"/load/CONFIG/other"};

// Never set back to zero, so callers compare readings from before and after.
long LoadController::UnknownUrls() { return g_unknownUrls; }

std::wstring LoadController::ListedName(int i) {
  wchar_t name[16];
  std::swprintf(name, 16, L"Name%02d", i);
  return name;
}
std::wstring LoadController::NameList() {
  std::wstring list;
  // The last name gets its TAB too: 20 names of 6 characters make 140 characters.
  for (int i = 0; i < kListedNames; ++i) list += ListedName(i) + L"\t";
  return list;
}

}  // namespace rel
