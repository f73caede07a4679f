// A 64-bit client of the 32-bit component, in a single-threaded apartment:
// Kelvane lives in the surrogate's process, and the client's callback lives
// in this apartment, so the surrogate's calls to it arrive on this thread
// while it waits with CoWaitForMultipleHandles (which keeps the apartment's
// messages flowing). Each case prints "ok NAME" or "FAILED NAME: what", and
// the exit status is 0 only if every case passed.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cwchar>

#include "com/ComApartment.h"
#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "com/ScopedVariant.h"
#include "kelvane.h"
#include "tests/support/FakeCallback.h"

namespace {

constexpr DWORD kPatienceMs = 15000;
constexpr unsigned long kUserDef = 0x64646464;
// Any count above zero turns into exit status 1 in main.
int g_failures = 0;

// Records a failure but does not end the case, so a caller must return by itself when later steps
// need what was missing.
void Check(bool passed, const char* name, const char* what) {
  if (passed) {
    std::printf("ok %s\n", name);
  } else {
    std::printf("FAILED %s: %s\n", name, what);
    ++g_failures;
  }
}

// The answer's data as the callback was handed it, a string, for the
// Unpack calls.
void AnswerData(const CallbackResult& answer, ScopedVariant* data) {
  // Clearing first means that an answer without a string leaves the data empty rather than holding
  // an earlier value.
  data->Reset();
  if (answer.vt != VT_BSTR || answer.text == L"<null>") return;
  // Built from pointer and length, so embedded nulls in the answer reach the Unpack call.
  data->SetBstr(SysAllocStringLen(answer.text.data(), static_cast<UINT>(answer.text.size())));
}

// Answered on this thread, the one that made the callback.
bool AnsweredHere(const FakeCallback& callback) {
  // Compares with the calling thread, so this is meaningful only when called from the thread that
  // made the callback.
  return callback.Last().thread == GetCurrentThreadId();
}

// Returns null when creation fails, leaving *init as the caller set it. A failed Init still
// returns the object, because Failures reads the trace from it.
ComPtr<IKelvane> Create(const wchar_t* url, HRESULT* init) {
  ComPtr<IKelvane> kelvane;
  // Asking for a local server only keeps COM from trying to load the component in-process, which a
  // 64-bit process cannot do with 32-bit code.
  const HRESULT hr = CoCreateInstance(CLSID_Kelvane, nullptr, CLSCTX_LOCAL_SERVER, IID_IKelvane,
                                      kelvane.ReceiveVoid());
  if (FAILED(hr)) {
    std::printf("CoCreateInstance: 0x%08lX\n", static_cast<unsigned long>(hr));
    return kelvane;
  }
  ScopedBstr text;
  *init = text.Assign(url) ? kelvane->Init(text.Get()) : E_OUTOFMEMORY;
  return kelvane;
}

bool TraceIs(IKelvane* kelvane, const wchar_t* expected) {
  ComPtr<ITavHelperBase> helper;
  ScopedBstr trace;
  // Each step guards the next: the helper is used only if the query succeeded, and a null trace
  // counts as a mismatch instead of reaching wcscmp.
  return SUCCEEDED(kelvane->QueryInterface(IID_ITavHelperBase, helper.ReceiveVoid())) &&
         SUCCEEDED(helper->GetLastErrorInfo(trace.Receive())) && trace.Get() &&
         std::wcscmp(trace.Get(), expected) == 0;
}

void SyncAndAsyncCount() {
  HRESULT init = E_FAIL;
  ComPtr<IKelvane> kelvane = Create(L"/demo/CONFIG/Axes", &init);
  Check(kelvane && init == S_OK, "created in the surrogate and initialised", "no object");
  if (!kelvane) return;
  long count = -1;
  Check(kelvane->GetNoOfTypes(nullptr, &count) == S_OK && count == 35, "synchronous count", "not 35");

  ComPtr<FakeCallback> callback = FakeCallback::Make();
  TavInParams rip = callback->Request(Async, kUserDef);
  count = -1;
  Check(kelvane->GetNoOfTypes(&rip, &count) == S_OK, "asynchronous count accepted", "refused");
  Check(callback->WaitForCalls(1, kPatienceMs), "asynchronous count answered", "no answer");
  Check(callback->Calls() == 1 && AnsweredHere(*callback.Get()), "the callback ran once, on the STA's thread",
        "called elsewhere or more than once");
  // One copy of the answer serves both the field checks and the unpacking below.
  const CallbackResult answer = callback->Last();
  Check(answer.status == S_OK && answer.userDef == kUserDef && answer.vt == VT_BSTR,
        "its status, userDef and string", "wrong");
  ScopedVariant data;
  AnswerData(answer, &data);
  // Reset so that the 35 checked next can come only from the unpacking, not from an earlier call.
  count = -1;
  Check(kelvane->UnpackNoOfTypes(data.Get(), &count) == S_OK && count == 35, "the answer unpacked",
        "not 35");
  // The surrogate may give its references back after the answer has arrived, so this waits up to
  // the limit instead of comparing the count at once.
  Check(callback->WaitForSoleReference(kPatienceMs), "the callback's references given back",
        "a reference kept");
}

void AsyncNames() {
  HRESULT init = E_FAIL;
  ComPtr<IKelvane> kelvane = Create(L"/demo/CONFIG/Signals", &init);
  if (!kelvane || FAILED(init)) return Check(false, "names", "no object");
  ComPtr<FakeCallback> callback = FakeCallback::Make();
  TavInParams rip = callback->Request(Async, kUserDef);
  TavRetrievalParams retrieval = {};
  retrieval.noOfElts = -2;  // all of them
  ComPtr<IEnumTypeNames> names;
  // The order matters: it waits only if the request was accepted, and reads the last answer only
  // once one has come.
  Check(kelvane->GetAllTypeNames(&rip, &retrieval, names.Receive()) == S_OK &&
            callback->WaitForCalls(1, kPatienceMs) && callback->Last().status == S_OK &&
            AnsweredHere(*callback.Get()),
        "asynchronous names answered on the STA's thread", "no answer");
  ScopedVariant data;
  AnswerData(callback->Last(), &data);
  Check(kelvane->UnpackTypeNames(data.Get(), &retrieval, names.Receive()) == S_OK && names,
        "the names unpacked into an enumerator in the surrogate", "no enumerator");
  if (!names) return;
  unsigned long total = 0;
  for (;;) {  // batches of 8 across the process boundary
    // Fresh in every turn, so no pointer from the previous batch, already freed by then, is seen
    // again.
    BSTR batch[8] = {};
    unsigned long fetched = 0;
    // By the COM enumerator convention a short batch returns S_FALSE: 30 names come as 8, 8, 8 and
    // 6, and the last one ends the loop.
    const HRESULT hr = names->RemNext(8, batch, &fetched);
    ScopedBstr owned[8];
    // The fetched strings belong to the caller; each moves into an owner that frees it at the end
    // of the turn. The second bound keeps a wrong count from running past the array.
    for (unsigned long i = 0; i < fetched && i < 8; ++i) *owned[i].Receive() = batch[i];
    // Added before the result is tested, or the 6 names of the final short batch would be missing
    // from the total.
    total += fetched;
    if (hr != S_OK) break;
  }
  Check(total == 30, "all 30 names fetched in batches", "a different number");
  Check(callback->WaitForSoleReference(kPatienceMs), "the callback's references given back",
        "a reference kept");
}

void Failures() {
  // Starts as success, unlike in the other cases, so the check below passes only if Init really
  // reported the failure.
  HRESULT init = S_OK;
  ComPtr<IKelvane> kelvane = Create(L"/demo/CONFIG/Nosuch", &init);
  if (!kelvane) return Check(false, "failures", "no object");
  Check(init == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "Init of an unknown domain fails", "another result");
  // Read from the same object whose Init failed, since the trace belongs to the object.
  Check(TraceIs(kelvane.Get(), L"Couldn't create controller connection:KelvaneImpl[104]; "),
        "its error trace read across the processes", "another trace");

  // Not initialised: the failure reaches the callback before the call returns.
  ComPtr<IKelvane> fresh;
  // The result is not kept; the null test that follows catches a failed creation.
  CoCreateInstance(CLSID_Kelvane, nullptr, CLSCTX_LOCAL_SERVER, IID_IKelvane, fresh.ReceiveVoid());
  if (!fresh) return Check(false, "failures", "no second object");
  ComPtr<FakeCallback> callback = FakeCallback::Make();
  TavInParams rip = callback->Request(Async, kUserDef);
  long count = -1;
  Check(fresh->GetNoOfTypes(&rip, &count) == E_ABORT, "a request before Init fails", "another result");
  // No wait comes first, on purpose: COM delivers incoming calls to this apartment while it is
  // blocked in its own outgoing call, so the callback has already run when GetNoOfTypes returns.
  Check(callback->Calls() == 1 && AnsweredHere(*callback.Get()) && callback->Last().status == E_ABORT &&
            callback->Last().userDef == kUserDef,
        "the callback told of it, on the STA's thread, during the call", "not told so");
  Check(callback->WaitForSoleReference(kPatienceMs), "the callback's references given back",
        "a reference kept");
}

}  // namespace

int main() {
  // Declared before the cases run and outliving them: their interface pointers are local and are
  // released while the apartment still exists.
  ComApartment sta(COINIT_APARTMENTTHREADED);
  if (FAILED(sta.Result())) return 1;
  SyncAndAsyncCount();
  AsyncNames();
  Failures();
  return g_failures == 0 ? 0 : 1;
}
