#include "cli/Client.h"

#include <cwchar>
#include <iterator>

#include "cli/Hints.h"
#include "cli/HresultNames.h"
#include "cli/JsonReport.h"
#include "cli/Output.h"
#include "cli/ResultCallback.h"
#include "cli/SettingsCommand.h"
#include "com/ComApartment.h"
#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "com/WideText.h"
#include "kelvane.h"

namespace {

// A 64-bit process cannot load the 32-bit DLL: it always reaches Kelvane in
// the surrogate's process, through the proxy/stub DLL.
#ifdef _WIN64
constexpr bool kOnlyOutOfProcess = true;
#else
constexpr bool kOnlyOutOfProcess = false;
#endif

// The value the client puts in userDef, to see its own answer come back.
constexpr unsigned long kUserDef = 0x4B4C5631;

void ReportFailure(const wchar_t* operation, HRESULT hr, const wchar_t* trace) {
  if (JsonActive()) JsonSetFailure(operation, hr, trace);
  WideText code;
  DescribeHresult(hr, &code);
  WriteLine(Stream::Err, L"kelvane: ", operation, L" failed: ", code.Get());
  if (trace && *trace) WriteLine(Stream::Err, L"kelvane: error trace: ", trace);
}

// What a controller-access component said of a failed call that Kelvane made
// on this thread, by the road COM has for it: the thread's error object.
// Kelvane's Init and SaveAs keep no controller text of their own, and
// Kelvane sets no error object, so one found after such a call (the thread's
// cleared by ForgetControllerText before it) is the controller's. Under
// Wine 8 the object does not cross a process boundary: out of process
// nothing comes, rather than a guess.
void ForgetControllerText() { SetErrorInfo(0, nullptr); }

void ReportControllerText() {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.Receive()) != S_OK || !info) return;
  ScopedBstr description;
  if (FAILED(info->GetDescription(description.Receive())) || !description) return;
  // The "; " that ends a part of an error trace ends no line.
  WideText text;
  text.Append(description.Get(), description.Length());
  if (text.Length() >= 2 && wcscmp(text.Get() + text.Length() - 2, L"; ") == 0) text.Truncate(text.Length() - 2);
  if (!text.Ok() || !text.Length()) return;
  Write(Stream::Err, L"kelvane: controller: ");
  Write(Stream::Err, text.Get(), text.Length());  // all of it, a null inside included
  Write(Stream::Err, L"\n", 1);
}

// A failure that the component recorded in its error trace.
int Failed(IKelvane* kelvane, const wchar_t* operation, HRESULT hr) {
  // Reading the trace is best effort: a null `kelvane`, a missing interface or a failing
  // GetLastErrorInfo must not hide `hr`, which is reported regardless.
  ScopedBstr trace;
  ComPtr<ITavHelperBase> helper;
  if (kelvane && SUCCEEDED(kelvane->QueryInterface(IID_ITavHelperBase, helper.ReceiveVoid()))) {
    helper->GetLastErrorInfo(trace.Receive());
  }
  ReportFailure(operation, hr, trace.Get());
  return kExitFailed;
}

// A failure of a step that keeps no error trace.
int FailedStep(const wchar_t* operation, HRESULT hr) {
  ReportFailure(operation, hr, nullptr);
  return kExitFailed;
}

// A failure that reached the callback: its text came with it.
int FailedAnswer(const wchar_t* operation, HRESULT hr, const VARIANT& data) {
  // bstrVal shares its storage with the other VARIANT members, so it is read only when vt says it
  // holds a string.
  ReportFailure(operation, hr, data.vt == VT_BSTR ? data.bstrVal : nullptr);
  return kExitFailed;
}

// Creates the component by its ProgID, in process or in the surrogate, and
// ties it to `url`.
int Connect(const wchar_t* url, bool outOfProcess, ComPtr<IKelvane>* kelvane) {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(L"Kelvane.Kelvane", &clsid);
  if (FAILED(hr)) {
    ReportFailure(L"CLSIDFromProgID(\"Kelvane.Kelvane\")", hr, nullptr);
    HintCreationFailure(hr, outOfProcess);
    return kExitFailed;
  }
  const DWORD context = outOfProcess ? CLSCTX_LOCAL_SERVER : CLSCTX_INPROC_SERVER;
  hr = CoCreateInstance(clsid, nullptr, context, IID_IKelvane, kelvane->ReceiveVoid());
  if (FAILED(hr)) {
    ReportFailure(L"CoCreateInstance", hr, nullptr);
    HintCreationFailure(hr, outOfProcess);
    return kExitFailed;
  }
  ScopedBstr text;
  if (!text.Assign(url)) return Failed(nullptr, L"Init", E_OUTOFMEMORY);
  ForgetControllerText();
  hr = (*kelvane)->Init(text.Get());
  if (FAILED(hr)) {
    Failed(kelvane->Get(), L"Init", hr);
    ReportControllerText();
    HintInitFailure(hr, url);
    return kExitFailed;
  }
  return kExitDone;
}

// How long one wait for an answer lasts before the client looks whether the
// surrogate still serves.
constexpr DWORD kLookMs = 1000;

// A request's call parameters, naming `callback`.
TavInParams AsyncRequest(ResultCallback* callback, const Arguments& arguments) {
  TavInParams rip = {};
  rip.riid = const_cast<GUID*>(&IID_ITavCallback);
  rip.pCallback = callback;
  rip.callType = Async;
  rip.timeOut = arguments.timeoutSeconds * 1000;
  rip.userDef = kUserDef;
  return rip;
}

// An accepted request that got no answer: neither done nor failed.
int Unknown(const wchar_t* operation, const wchar_t* why) {
  if (JsonActive()) JsonSetUnknown(operation, why);
  WriteLine(Stream::Err, L"kelvane: ", operation, L" was accepted, but its outcome is unknown: ", why);
  return kExitUnknown;
}

// Whether the process that serves `helper` has gone: a call (that changes
// nothing) which the RPC run time cannot deliver.
bool ServerGone(ITavHelperBase* helper) {
  ScopedBstr trace;
  return MeansServerGone(helper->GetLastErrorInfo(trace.Receive()));
}

// Waits for the answer to an accepted asynchronous request, up to the
// --timeout; out of process it looks every second whether the surrogate
// still serves, so that its end is told at once rather than at the timeout.
// (The interface to look through is asked for first: a QueryInterface that
// cannot reach a dead process answers E_NOINTERFACE, which tells nothing.)
int AwaitAnswer(IKelvane* kelvane, ResultCallback* callback, const Arguments& arguments,
                const wchar_t* operation) {
  ComPtr<ITavHelperBase> helper;
  if (arguments.outOfProcess || kOnlyOutOfProcess) {
    kelvane->QueryInterface(IID_ITavHelperBase, helper.ReceiveVoid());
  }
  const ULONGLONG deadline = GetTickCount64() + arguments.timeoutSeconds * 1000ull;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) {
      WideText why;
      why.Append(L"no answer came within ").AppendDecimal(arguments.timeoutSeconds);
      why.Append(arguments.timeoutSeconds == 1 ? L" second" : L" seconds");
      return Unknown(operation, why.Ok() ? why.Get() : L"no answer came in time");
    }
    const DWORD slice = static_cast<DWORD>(deadline - now < kLookMs ? deadline - now : kLookMs);
    if (callback->Wait(slice)) break;
    if (helper && ServerGone(helper.Get())) {
      return Unknown(operation, L"the surrogate process ended before it answered");
    }
  }
  if (callback->UserDef() != kUserDef) {
    ReportFailure(operation, E_UNEXPECTED, L"the answer carries another request's userDef");
    return kExitFailed;
  }
  if (FAILED(callback->Status())) return FailedAnswer(operation, callback->Status(), callback->Data());
  return kExitDone;
}

}  // namespace

int PrintNames(IEnumTypeNames* names, int sortMode, int filterMode) {
  if (sortMode) {
    const HRESULT hr = names->Sort(sortMode);
    if (FAILED(hr)) return FailedStep(L"Sort", hr);
  }
  if (filterMode) {
    const HRESULT hr = names->Filter(filterMode);
    if (FAILED(hr)) return FailedStep(L"Filter", hr);
  }
  // Across an apartment or a process each call is a round trip, and a
  // thousand names cost far less to send than a round trip: thousands a
  // call. In process the size changes nothing but this array.
  constexpr unsigned long kBatch = 4096;
  BSTR batch[kBatch];
  for (;;) {
    unsigned long fetched = 0;
    const HRESULT hr = names->RemNext(kBatch, batch, &fetched);
    // An enumerator that claims more than it was asked for has written past
    // the batch: nothing of it can be trusted, and nothing is freed.
    if (fetched > kBatch) return FailedStep(L"RemNext", E_UNEXPECTED);
    for (unsigned long i = 0; i < fetched; ++i) {
      ScopedBstr name(batch[i]);
      if (JsonActive()) {
        JsonAddName(name.Get());
      } else {
        WriteLine(Stream::Out, name.Get() ? name.Get() : L"");
      }
    }
    if (FAILED(hr)) return FailedStep(L"RemNext", hr);
    // Stdout's failure is told once, when the program ends.
    if (FAILED(OutResult())) return kExitFailed;
    if (hr != S_OK || fetched < kBatch) return kExitDone;
  }
}

namespace {

int Types(IKelvane* kelvane, const Arguments& arguments) {
  TavRetrievalParams retrieval = {};
  retrieval.noOfElts = -2;  // all names at once
  ComPtr<IEnumTypeNames> names;
  if (!arguments.async) {
    const HRESULT hr = kelvane->GetAllTypeNames(nullptr, &retrieval, names.Receive());
    if (FAILED(hr)) return Failed(kelvane, L"GetAllTypeNames", hr);
  } else {
    const ComPtr<ResultCallback> callback = ResultCallback::Create();
    if (!callback.Get()) return Failed(nullptr, L"GetAllTypeNames", E_OUTOFMEMORY);
    TavInParams rip = AsyncRequest(callback.Get(), arguments);
    HRESULT hr = kelvane->GetAllTypeNames(&rip, &retrieval, names.Receive());
    if (FAILED(hr)) return Failed(kelvane, L"GetAllTypeNames", hr);
    const int waited = AwaitAnswer(kelvane, callback.Get(), arguments, L"GetAllTypeNames");
    if (waited != kExitDone) return waited;
    hr = kelvane->UnpackTypeNames(callback.Get()->Data(), &retrieval, names.Receive());
    if (FAILED(hr)) return Failed(kelvane, L"UnpackTypeNames", hr);
  }
  if (!names) return Failed(kelvane, L"GetAllTypeNames", E_POINTER);
  return PrintNames(names.Get(), arguments.sortMode, arguments.filterMode);
}

int Count(IKelvane* kelvane, const Arguments& arguments) {
  long count = 0;
  if (!arguments.async) {
    const HRESULT hr = kelvane->GetNoOfTypes(nullptr, &count);
    if (FAILED(hr)) return Failed(kelvane, L"GetNoOfTypes", hr);
  } else {
    const ComPtr<ResultCallback> callback = ResultCallback::Create();
    if (!callback.Get()) return Failed(nullptr, L"GetNoOfTypes", E_OUTOFMEMORY);
    TavInParams rip = AsyncRequest(callback.Get(), arguments);
    HRESULT hr = kelvane->GetNoOfTypes(&rip, &count);
    if (FAILED(hr)) return Failed(kelvane, L"GetNoOfTypes", hr);
    const int waited = AwaitAnswer(kelvane, callback.Get(), arguments, L"GetNoOfTypes");
    if (waited != kExitDone) return waited;
    hr = kelvane->UnpackNoOfTypes(callback.Get()->Data(), &count);
    if (FAILED(hr)) return Failed(kelvane, L"UnpackNoOfTypes", hr);
  }
  if (JsonActive()) {
    JsonSetCount(count);
    return kExitDone;
  }
  WideText text;
  text.AppendSignedDecimal(count);
  if (!text.Ok()) return FailedStep(L"GetNoOfTypes", E_OUTOFMEMORY);
  WriteLine(Stream::Out, text.Get());
  return kExitDone;
}

// SaveAs keeps no error trace: only its result, or the text that came with
// an asynchronous answer, tells what went wrong.
int Save(IKelvane* kelvane, const Arguments& arguments) {
  ScopedBstr file;
  if (!file.Assign(arguments.file)) return FailedStep(L"SaveAs", E_OUTOFMEMORY);
  HRESULT hr = S_OK;
  if (!arguments.async) {
    ForgetControllerText();
    hr = kelvane->SaveAs(nullptr, file.Get());
  } else {
    const ComPtr<ResultCallback> callback = ResultCallback::Create();
    if (!callback.Get()) return FailedStep(L"SaveAs", E_OUTOFMEMORY);
    TavInParams rip = AsyncRequest(callback.Get(), arguments);
    ForgetControllerText();
    hr = kelvane->SaveAs(&rip, file.Get());
    if (SUCCEEDED(hr)) {
      const int waited = AwaitAnswer(kelvane, callback.Get(), arguments, L"SaveAs");
      const VARIANT& text = callback.Get()->Data();
      if (waited == kExitFailed && !(text.vt == VT_BSTR && text.bstrVal && *text.bstrVal)) {
        HintSaveAsFailure(callback.Get()->Status(), arguments.file);
      }
      return waited;
    }
  }
  if (FAILED(hr)) {
    ReportFailure(L"SaveAs", hr, nullptr);
    ReportControllerText();
    HintSaveAsFailure(hr, arguments.file);
    return kExitFailed;
  }
  return kExitDone;
}

int ResetDomain(IKelvane* kelvane, const Arguments& arguments) {
  if (!arguments.async) {
    const HRESULT hr = kelvane->Reset(nullptr);
    if (FAILED(hr)) return Failed(kelvane, L"Reset", hr);
    return kExitDone;
  }
  const ComPtr<ResultCallback> callback = ResultCallback::Create();
  if (!callback.Get()) return FailedStep(L"Reset", E_OUTOFMEMORY);
  TavInParams rip = AsyncRequest(callback.Get(), arguments);
  const HRESULT hr = kelvane->Reset(&rip);
  if (FAILED(hr)) return Failed(kelvane, L"Reset", hr);
  return AwaitAnswer(kelvane, callback.Get(), arguments, L"Reset");
}

}  // namespace

int RunRequest(const Arguments& arguments) {
  if (arguments.json) {
    const JsonAnswer answer = arguments.action == Action::Types   ? JsonAnswer::Names
                              : arguments.action == Action::Count ? JsonAnswer::Count
                                                                  : JsonAnswer::None;
    JsonBegin(CommandName(arguments.action), arguments.url, arguments.file, answer);
  }
  int result;
  {
    // The multithreaded apartment: the answer to an asynchronous request may
    // come on the controller's own thread.
    ComApartment com(COINIT_MULTITHREADED);
    if (FAILED(com.Result())) {
      ReportFailure(L"CoInitializeEx", com.Result(), nullptr);
      return JsonActive() ? JsonEnd(kExitFailed) : kExitFailed;
    }
    ComPtr<IKelvane> kelvane;
    const bool outOfProcess = arguments.outOfProcess || kOnlyOutOfProcess;
    if (outOfProcess) WarnOfClientFolders();
    result = Connect(arguments.url, outOfProcess, &kelvane);
    if (result == kExitDone) {
      switch (arguments.action) {
        case Action::Types: result = Types(kelvane.Get(), arguments); break;
        case Action::Count: result = Count(kelvane.Get(), arguments); break;
        case Action::Save: result = Save(kelvane.Get(), arguments); break;
        case Action::Reset: result = ResetDomain(kelvane.Get(), arguments); break;
        default: result = kExitUsage; break;
      }
    }
    if (result == kExitUnknown && outOfProcess) {
      // The surrogate may still be carrying out the request, and the last
      // release there waits until its worker has delivered all queued work:
      // the client would wait past its own timeout, for ever if that work
      // never ends. What it holds is left to the surrogate, which ends once
      // its clients have; nor is the apartment left, which would release the
      // same references. The process ends soon after this returns.
      kelvane.Detach();
      com.StayToTheEnd();
    }
  }  // everything else released before the apartment is left
  return JsonActive() ? JsonEnd(result) : result;
}
