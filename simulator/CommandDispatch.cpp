/*
 * Carries out a command on the caller's thread or packs it into a CommandJob for the worker queue.
 * In both cases ParseCommand runs before the call returns, so a malformed command fails the call
 * itself. What happens during execution is told differently: in the result record of a synchronous
 * request, or through the callback of a queued one. A job holds its own references to the
 * controller and the callback, because it can outlive the call that made it.
 */
#include "simulator/CommandDispatch.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "com/ComPtr.h"
#include "simulator/Command.h"
#include "simulator/ErrorInfo.h"
#include "simulator/Failure.h"
#include "simulator/KeptCallback.h"

namespace {

// One queued request: what to do, and whom to tell (see KeptCallback).
class CommandJob : public Job {
 public:
  CommandJob(Controller& controller, unsigned long userDef)
      : m_controller(&controller), m_userDef(userDef) {}

  // Filled in place by ParseCommand before the job is posted; after that only Run reads it.
  Command& command() { return m_command; }
  HRESULT KeepCallback(ITavCallback* callback) {
    return m_callback.Keep(callback);
  }

  // The callback is fetched only after the command has run, so a Reset takes effect even if its
  // caller can no longer be reached.
  void Run() override {
    Outcome outcome;
    ExecuteCommand(*m_controller.Get(), m_command, &outcome);
    if (m_callback.Empty()) return;  // nobody asked to hear of it
    ComPtr<ITavCallback> callback;
    // A caller whose apartment or process is gone gets no answer; the
    // worker goes on with the next request.
    if (SUCCEEDED(m_callback.Get(&callback))) {
      TavOutParams result;
      // Zero bytes make `data` VT_EMPTY, which StoreOutcome needs because it clears the variant
      // before filling it.
      std::memset(&result, 0, sizeof(result));
      StoreOutcome(&outcome, &result);
      result.userDef = m_userDef;
      callback->OnResult(&result);  // its result changes nothing
      // The result text is freed as soon as OnResult returns; a callback that wants to keep it
      // must copy it.
      VariantClear(&result.data);
    }
    callback.Reset();
    m_callback.Drop();
  }

 private:
  ComPtr<Controller> m_controller;
  Command m_command;
  KeptCallback m_callback;
  unsigned long m_userDef;
};

// Calls pass Fail(...) as the last argument; it is evaluated before this body runs, so `text` is
// already filled when it is stored.
HRESULT Refuse(ErrorTextSlot* errors, ScopedBstr* text, HRESULT hr) {
  errors->Store(text);
  return hr;
}

// The callback of an asynchronous request, which must come as ITavCallback.
HRESULT TakeCallback(TavInParams* rip, ComPtr<ITavCallback>* out, ScopedBstr* error) {
  // A request without a callback is allowed: `out` stays empty and the job runs without reporting.
  if (!rip->pCallback) return S_OK;
  if (!rip->riid || !InlineIsEqualGUID(*rip->riid, IID_ITavCallback)) {
    return Fail(error, E_INVALIDARG, {L"the request's callback interface is not ITavCallback"});
  }
  HRESULT hr = rip->pCallback->QueryInterface(IID_ITavCallback, out->ReceiveVoid());
  if (FAILED(hr)) return Fail(error, hr, {L"the request's callback does not answer ITavCallback"});
  return S_OK;
}

}  // namespace

HRESULT DispatchCommand(Controller& controller, WorkQueue* queue, ErrorTextSlot* errors,
                        TavInParams* rip, TavOutParams* pOut, BSTR verb, BSTR url, BSTR attribute,
                        BSTR argument) {
  ScopedBstr error;
  // True only with a non-null `rip`, so the queued path below can read it without another check.
  const bool async = rip && rip->callType != Sync;
  if (!async) {
    if (!pOut) return Refuse(errors, &error, Fail(&error, E_POINTER, {L"no result record"}));
    Command command;
    HRESULT hr = ParseCommand(controller, verb, url, attribute, argument, &command, &error);
    if (FAILED(hr)) return Refuse(errors, &error, hr);
    Outcome outcome;
    ExecuteCommand(controller, command, &outcome);
    // A command that fails while running still returns S_OK here, with the failure in
    // pOut->status. The text must be published before StoreOutcome moves it out of `outcome`.
    if (FAILED(outcome.status)) PublishErrorText(outcome.data.Get());
    StoreOutcome(&outcome, pOut);
    return S_OK;
  }

  ComPtr<ITavCallback> callback;
  HRESULT hr = TakeCallback(rip, &callback, &error);
  if (FAILED(hr)) return Refuse(errors, &error, hr);
  std::unique_ptr<CommandJob> job(new (std::nothrow) CommandJob(controller, rip->userDef));
  if (!job) return Refuse(errors, &error, E_OUTOFMEMORY);
  if (callback) {
    // Done on the caller's thread, before the command is parsed: a request with both a bad
    // callback and a bad command is refused for its callback.
    hr = job->KeepCallback(callback.Get());
    if (FAILED(hr)) {
      // A single-threaded apartment's callback reaches the worker's thread
      // only through ITavCallback's proxy/stub, which kelvaneps.dll registers.
      const bool noProxy = hr == E_NOINTERFACE || hr == REGDB_E_IIDNOTREG;
      return Refuse(errors, &error,
                    Fail(&error, hr, {L"cannot keep the request's callback",
                                      noProxy ? L" for the worker thread: ITavCallback has no proxy/stub "
                                                L"(register kelvaneps.dll)"
                                              : L""}));
    }
  }
  hr = ParseCommand(controller, verb, url, attribute, argument, &job->command(), &error);
  if (FAILED(hr)) return Refuse(errors, &error, hr);
  // The queue owns the job from here on and the worker may already be running it, so `job` must
  // not be used again.
  hr = queue->Post(std::move(job));
  if (FAILED(hr)) return Refuse(errors, &error, Fail(&error, hr, {L"cannot start the worker thread"}));
  return S_OK;
}
