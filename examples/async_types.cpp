// async_types: the type names of a domain, asked for asynchronously.
//
//   async_types /demo/CONFIG/robots
//
// The client passes its own ITavCallback in the call parameters. The call
// returns as soon as the command is accepted; later the controller-access
// component calls OnResult with the outcome, often on a thread of its own.
// The client waits for that, then hands the packed answer to UnpackTypeNames,
// which makes the enumerator. Exit code 0, 1 on a failure, 2 for a wrong
// command line.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "client_support.hpp"
#include "kelvane.h"

namespace {

constexpr long kRetrieveAll = -2;
constexpr unsigned long kUserDef = 42;        // comes back in the result
constexpr DWORD kPatienceMs = 30 * 1000;      // how long to wait for the answer

// The client's callback object. OnResult may run on any thread, so the
// object counts its references with interlocked operations and hands the
// result over under a lock. The record is only lent for the call: what is
// kept is copied.
class ResultCallback final : public ITavCallback {
 public:
  ResultCallback() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    InitializeCriticalSection(&lock_);
    VariantInit(&data_);
  }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (iid != IID_IUnknown && iid != IID_ITavCallback) return E_NOINTERFACE;
    *ppv = static_cast<ITavCallback*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return left;
  }

  // ITavCallback: the outcome of the request, exactly once per request.
  STDMETHODIMP OnResult(TavOutParams* result) override {
    if (!result) return E_POINTER;
    EnterCriticalSection(&lock_);
    status_ = result->status;
    userDef_ = result->userDef;
    thread_ = GetCurrentThreadId();
    VariantClear(&data_);
    const HRESULT copied = VariantCopy(&data_, &result->data);
    LeaveCriticalSection(&lock_);
    SetEvent(event_);
    return copied;
  }

  // True once OnResult has run; false when `ms` passed without it.
  bool Wait(DWORD ms) { return WaitForSingleObject(event_, ms) == WAIT_OBJECT_0; }

  // The result; call after Wait returned true.
  HRESULT Status() const { return status_; }
  unsigned long UserDef() const { return userDef_; }
  DWORD Thread() const { return thread_; }
  const VARIANT& Data() const { return data_; }

 private:
  ~ResultCallback() {
    VariantClear(&data_);
    DeleteCriticalSection(&lock_);
    CloseHandle(event_);
  }

  LONG refs_ = 1;
  HANDLE event_;
  CRITICAL_SECTION lock_;
  HRESULT status_ = S_OK;
  unsigned long userDef_ = 0;
  DWORD thread_ = 0;
  VARIANT data_;
};

int AskAsynchronously(const wchar_t* url) {
  client::Ptr<IKelvane> kelvane;
  if (FAILED(client::OpenDomain(url, &kelvane))) return 1;

  client::Ptr<ITavCallback> callback;
  *callback.Receive() = new ResultCallback;  // born with one reference: ours
  auto* results = static_cast<ResultCallback*>(callback.Get());

  // riid must name ITavCallback when a callback is given; callType Async
  // asks for the answer through it.
  GUID callbackIid = IID_ITavCallback;
  TavInParams rip = {};
  rip.riid = &callbackIid;
  rip.pCallback = callback.Get();
  rip.callType = Async;
  rip.userDef = kUserDef;

  TavRetrievalParams retrieval = {};
  retrieval.noOfElts = kRetrieveAll;
  client::Ptr<IEnumTypeNames> names;
  std::fputs("Asking ", stdout);
  client::Print(stdout, url);
  std::fputs(" for its type names, asynchronously.\n", stdout);
  HRESULT hr = kelvane->GetAllTypeNames(&rip, &retrieval, names.Receive());
  if (FAILED(hr)) {
    // A failure that the component finds itself has already been passed to
    // the callback too, before the call returned: nothing more will come.
    client::ReportFailure("GetAllTypeNames", hr, kelvane.Get());
    return 1;
  }
  std::printf("GetAllTypeNames returned %s: the command is accepted.\n", client::ResultName(hr));

  if (!results->Wait(kPatienceMs)) {
    std::fprintf(stderr, "No answer within %lu seconds.\n", kPatienceMs / 1000);
    return 1;
  }
  std::printf("OnResult: status %s, userDef %lu, on %s thread.\n",
              client::ResultText(results->Status()).c_str(), results->UserDef(),
              results->Thread() == GetCurrentThreadId() ? "this" : "another");
  if (FAILED(results->Status())) {
    // A failed command's data holds the controller's error text, if any.
    const VARIANT& data = results->Data();
    std::fputs("controller says: ", stderr);
    client::Print(stderr, data.vt == VT_BSTR && data.bstrVal ? data.bstrVal : L"(nothing)");
    std::fputs("\n", stderr);
    return 1;
  }

  // The packed answer: every name followed by a TAB. UnpackTypeNames makes
  // the enumerator, exactly as a synchronous request would have.
  hr = kelvane->UnpackTypeNames(results->Data(), &retrieval, names.Receive());
  if (FAILED(hr)) {
    client::ReportFailure("UnpackTypeNames", hr, kelvane.Get());
    return 1;
  }
  std::printf("%ld type names, in the controller's order:\n", retrieval.noOfElts);
  // In batches: from another apartment or process each call is a round trip.
  std::vector<BSTR> batch(4096);
  HRESULT next = S_OK;
  do {
    unsigned long fetched = 0;
    next = names->RemNext(static_cast<unsigned long>(batch.size()), batch.data(), &fetched);
    for (unsigned long i = 0; i < fetched; ++i) {
      client::Bstr owned;
      *owned.Receive() = batch[i];
      std::fputs("  ", stdout);
      client::Print(stdout, owned.Get());
      std::fputs("\n", stdout);
    }
  } while (next == S_OK);
  return 0;
}

}  // namespace

int main() {
  client::Arguments args;
  if (args.Count() != 2) {
    std::fputs("usage: async_types /controller/CONFIG/domain\n", stderr);
    return 2;
  }
  // The answer arrives on another thread: this thread joins the
  // multithreaded apartment, where objects are called directly from any thread.
  client::Apartment com(COINIT_MULTITHREADED);
  if (FAILED(com.Result())) return 1;
  return AskAsynchronously(args[1]);
}
