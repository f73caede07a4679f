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
#include "com/ScopedHandle.h"
#include "com/ScopedVariant.h"
#include "kelvane.h"

namespace {

constexpr DWORD kPatienceMs = 15000;
constexpr unsigned long kUserDef = 0x64646464;
int g_failures = 0;

void Check(bool passed, const char* name, const char* what) {
  if (passed) {
    std::printf("ok %s\n", name);
  } else {
    std::printf("FAILED %s: %s\n", name, what);
    ++g_failures;
  }
}

// Apartment-threaded: only ever called on the thread that made it.
class StaCallback final : public ITavCallback {
 public:
  StaCallback()
      : m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        m_never(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        m_home(GetCurrentThreadId()) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (iid != IID_IUnknown && iid != IID_ITavCallback) return E_NOINTERFACE;
    *ppv = static_cast<ITavCallback*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override { return --m_refs; }  // lives on the stack

  STDMETHODIMP OnResult(TavOutParams* result) override {
    ++m_calls;
    m_onHomeThread = GetCurrentThreadId() == m_home;
    if (result) {
      m_status = result->status;
      m_userDef = result->userDef;
      VariantCopy(m_data.Receive(), &result->data);
    }
    SetEvent(m_done.Get());
    return S_OK;
  }

  // Waits for OnResult, dispatching the apartment's calls meanwhile.
  bool Wait() {
    HANDLE done = m_done.Get();
    DWORD index = 0;
    return SUCCEEDED(CoWaitForMultipleHandles(0, kPatienceMs, 1, &done, &index));
  }

  // Waits until every reference but this scope's is given back: the
  // surrogate's releases arrive as calls into this apartment too.
  bool WaitForOwnReferenceOnly() {
    HANDLE never = m_never.Get();  // each wait only dispatches for a moment
    for (DWORD waited = 0; m_refs != 1 && waited < kPatienceMs; waited += 50) {
      DWORD index = 0;
      CoWaitForMultipleHandles(0, 50, 1, &never, &index);
    }
    return m_refs == 1;
  }

  TavInParams Request() {
    TavInParams rip = {};
    rip.riid = const_cast<GUID*>(&IID_ITavCallback);
    rip.pCallback = this;
    rip.callType = Async;
    rip.userDef = kUserDef;
    return rip;
  }

  int m_calls = 0;
  bool m_onHomeThread = false;
  HRESULT m_status = E_FAIL;
  unsigned long m_userDef = 0;
  ScopedVariant m_data;
  ULONG m_refs = 1;

 private:
  ScopedHandle m_done;
  ScopedHandle m_never;
  DWORD m_home;
};

ComPtr<IKelvane> Create(const wchar_t* url, HRESULT* init) {
  ComPtr<IKelvane> kelvane;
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

  StaCallback callback;
  TavInParams rip = callback.Request();
  count = -1;
  Check(kelvane->GetNoOfTypes(&rip, &count) == S_OK, "asynchronous count accepted", "refused");
  Check(callback.Wait(), "asynchronous count answered", "no answer");
  Check(callback.m_calls == 1 && callback.m_onHomeThread, "the callback ran once, on the STA's thread",
        "called elsewhere or more than once");
  Check(callback.m_status == S_OK && callback.m_userDef == kUserDef, "its status and userDef", "wrong");
  count = -1;
  Check(kelvane->UnpackNoOfTypes(callback.m_data.Get(), &count) == S_OK && count == 35,
        "the answer unpacked", "not 35");
  Check(callback.WaitForOwnReferenceOnly(), "the callback's references given back", "a reference kept");
}

void AsyncNames() {
  HRESULT init = E_FAIL;
  ComPtr<IKelvane> kelvane = Create(L"/demo/CONFIG/Signals", &init);
  if (!kelvane || FAILED(init)) return Check(false, "names", "no object");
  StaCallback callback;
  TavInParams rip = callback.Request();
  TavRetrievalParams retrieval = {};
  retrieval.noOfElts = -2;  // all of them
  ComPtr<IEnumTypeNames> names;
  Check(kelvane->GetAllTypeNames(&rip, &retrieval, names.Receive()) == S_OK && callback.Wait() &&
            callback.m_status == S_OK && callback.m_onHomeThread,
        "asynchronous names answered on the STA's thread", "no answer");
  Check(kelvane->UnpackTypeNames(callback.m_data.Get(), &retrieval, names.Receive()) == S_OK && names,
        "the names unpacked into an enumerator in the surrogate", "no enumerator");
  if (!names) return;
  unsigned long total = 0;
  for (;;) {  // batches of 8 across the process boundary
    BSTR batch[8] = {};
    unsigned long fetched = 0;
    const HRESULT hr = names->RemNext(8, batch, &fetched);
    ScopedBstr owned[8];
    for (unsigned long i = 0; i < fetched && i < 8; ++i) *owned[i].Receive() = batch[i];
    total += fetched;
    if (hr != S_OK) break;
  }
  Check(total == 30, "all 30 names fetched in batches", "a different number");
  Check(callback.WaitForOwnReferenceOnly(), "the callback's references given back", "a reference kept");
}

void Failures() {
  HRESULT init = S_OK;
  ComPtr<IKelvane> kelvane = Create(L"/demo/CONFIG/Nosuch", &init);
  if (!kelvane) return Check(false, "failures", "no object");
  Check(init == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "Init of an unknown domain fails", "another result");
  Check(TraceIs(kelvane.Get(), L"Couldn't create controller connection:KelvaneImpl[104]; "),
        "its error trace read across the processes", "another trace");

  // Not initialised: the failure reaches the callback before the call returns.
  ComPtr<IKelvane> fresh;
  CoCreateInstance(CLSID_Kelvane, nullptr, CLSCTX_LOCAL_SERVER, IID_IKelvane, fresh.ReceiveVoid());
  if (!fresh) return Check(false, "failures", "no second object");
  StaCallback callback;
  TavInParams rip = callback.Request();
  long count = -1;
  Check(fresh->GetNoOfTypes(&rip, &count) == E_ABORT, "a request before Init fails", "another result");
  Check(callback.m_calls == 1 && callback.m_onHomeThread && callback.m_status == E_ABORT &&
            callback.m_userDef == kUserDef,
        "the callback told of it, on the STA's thread, during the call", "not told so");
  Check(callback.WaitForOwnReferenceOnly(), "the callback's references given back", "a reference kept");
}

}  // namespace

int main() {
  ComApartment sta(COINIT_APARTMENTTHREADED);
  if (FAILED(sta.Result())) return 1;
  SyncAndAsyncCount();
  AsyncNames();
  Failures();
  return g_failures == 0 ? 0 : 1;
}
