#pragma once
// The command request frame: the one road that every requesting operation of
// CKelvane takes. An operation describes itself and calls
//   return RunRequest(rip, kShape, steps);
// where kShape (a RequestShape) names its command and says where each of the
// frame's own checks reports a failure, and `steps` (a RequestSteps) adds the
// operation's own argument checks, its argument text and its Unpack step.
// domain/TypeCount.cpp shows an operation with a check before Init and an
// Unpack step; an operation with more out-parameters keeps them all in its
// steps and hands them to its Unpack method.
//
// The frame, in order:
//  1. a zeroed CSmartStruct<TavOutParams>, cleared on every return;
//  2. callback identity: a request naming a callback whose riid is not
//     ITavCallback's identifier (a null riid included) fails with
//     E_INVALIDARG at `identityMismatch`, without completion;
//  3. steps.CheckBeforeInit(), 4. the initialised check, which takes the
//     request's own reference to the current connection (none: E_ABORT at
//     `notInitialized`), 5. steps.CheckAfterInit(): each failure is reported
//     at its site and then passed to CompleteRequest;
//  6. the command: verb, that connection's URL, attribute and
//     steps.Argument(), sent
//     once to `target` with the caller's rip; the three texts are allocated
//     for the call and freed as soon as it returns (when they cannot be
//     allocated: E_OUTOFMEMORY, recorded with an empty message at the line of
//     a trace `sendFailed` site, then completed; nothing is sent);
//  7. a failed send is reported at `sendFailed` and completed;
//  8. asynchronous (rip given and callType not Sync): S_OK;
//  9. synchronous: a success answer goes to steps.Unpack (a failure there
//     appends `unpackFailed`'s location and is returned); then the
//     controller's status is returned, a failure reported at `resultFailed`.
#include <windows.h>

#include "domain/Connection.h"
#include "kelvane.h"

// How one check of the frame reports the failure it finds.
//   kTrace: into the error trace. The step decides the helper: RecordError
//     with `message` (the checks), RecordCommandError (a failed send),
//     AppendErrorLocation (a failed Unpack), RecordResultError (a failure
//     status); each uses `line`.
//   kDebugger: `message` goes to the debugger output; the trace is untouched.
//   kSilent: nothing is written anywhere.
struct FailureSite {
  enum class Kind { kSilent, kTrace, kDebugger };
  Kind kind;
  int line;
  const wchar_t* message;
};

constexpr FailureSite SilentSite() { return {FailureSite::Kind::kSilent, 0, L""}; }
constexpr FailureSite TraceSite(int line, const wchar_t* message = L"") {
  return {FailureSite::Kind::kTrace, line, message};
}
constexpr FailureSite DebuggerSite(const wchar_t* message) {
  return {FailureSite::Kind::kDebugger, 0, message};
}

// The outcome of an operation's own argument check.
struct CheckResult {
  HRESULT hr;  // S_OK: the check passed
  FailureSite site;
};

constexpr CheckResult Passed() { return {S_OK, SilentSite()}; }
constexpr CheckResult Refused(HRESULT hr, FailureSite site) { return {hr, site}; }

// The fixed part of one requesting operation.
struct RequestShape {
  CommandTarget target;
  const wchar_t* verb;
  const wchar_t* attribute;
  FailureSite identityMismatch;
  FailureSite notInitialized;
  FailureSite sendFailed;
  FailureSite unpackFailed;
  FailureSite resultFailed;  // kSilent: the status is returned as it came
};

// What an operation adds to the frame; each hook has the default of an
// operation that lacks it. A check that fails returns Refused(hr, site).
class RequestSteps {
 public:
  virtual CheckResult CheckBeforeInit() { return Passed(); }
  virtual CheckResult CheckAfterInit() { return Passed(); }
  // The argument text; it must live until the request returns.
  virtual const wchar_t* Argument() { return L""; }
  // Called on a synchronous success status, with the answer's data lent by
  // value; it calls the operation's Unpack method through `self` exactly as
  // a client would, and returns its result.
  virtual HRESULT Unpack(IKelvane& /*self*/, const VARIANT& /*data*/) { return S_OK; }

 protected:
  RequestSteps() = default;
  ~RequestSteps() = default;
};

// The steps of an operation that has no checks, argument or Unpack of its own.
class NoOwnSteps final : public RequestSteps {};

// False when the request names a callback but its riid is null or does not
// point to ITavCallback's identifier (compared as 16 bytes). Without a
// request or a callback, riid is not looked at.
bool CallbackIdentityMatches(const TavInParams* rip);
