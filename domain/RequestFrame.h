#pragma once
// The command request frame: the one road that every requesting operation of
// CKelvane takes, so that the checks, the command and the reporting of each
// failure happen the same way and in the same order for all of them. An
// operation describes itself and calls
//   return RunRequest(rip, kShape, steps);
// where kShape (a RequestShape) names its command and where each of the
// frame's own checks reports, and `steps` (a RequestSteps) adds the
// operation's own checks, its argument text and its Unpack step.
// domain/TypeCount.cpp shows an operation with a check before Init and an
// Unpack step; an operation with more out-parameters keeps them in its steps
// and hands them to its Unpack method. CKelvane::RunRequest is the order.
#include <windows.h>

#include "domain/Connection.h"
#include "domain/TraceSites.h"
#include "kelvane.h"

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
  // A failed send. When the command's texts cannot be allocated nothing is
  // sent: E_OUTOFMEMORY is recorded at this site's line with an empty
  // message (a kTrace site; otherwise nothing is written), then completed.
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
