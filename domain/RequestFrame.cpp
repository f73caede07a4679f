// The command request frame that GetAllTypeNames, GetNoOfTypes, SaveAs and
// Reset run; see domain/RequestFrame.h for its steps.
#include "domain/RequestFrame.h"

#include <cstring>

#include "com/ScopedBstr.h"
#include "domain/Kelvane.h"
#include "helperbase/SmartStruct.h"

bool CallbackIdentityMatches(const TavInParams* rip) {
  if (!rip || !rip->pCallback) return true;
  return rip->riid && std::memcmp(rip->riid, &IID_ITavCallback, sizeof(GUID)) == 0;
}

HRESULT CKelvane::RunRequest(TavInParams* rip, const RequestShape& shape, RequestSteps& steps) {
  CSmartStruct<TavOutParams> out;  // cleared on every return

  // A callback that may not be an ITavCallback is never called.
  if (!CallbackIdentityMatches(rip)) return ReportFailure(shape.identityMismatch, E_INVALIDARG);

  CheckResult check = steps.CheckBeforeInit();
  if (FAILED(check.hr)) return CompleteRequest(rip, ReportFailure(check.site, check.hr));
  // The request works with this one connection from here to its return,
  // whatever an Init on another thread swaps in meanwhile.
  const ComPtr<Connection> connection = CurrentConnection();
  if (!connection) return CompleteRequest(rip, ReportFailure(shape.notInitialized, E_ABORT));
  check = steps.CheckAfterInit();
  if (FAILED(check.hr)) return CompleteRequest(rip, ReportFailure(check.site, check.hr));

  const ResolvedTarget target = connection->Target(shape.target);
  HRESULT sent;
  {
    // Each request has texts of its own, gone as soon as the send returns.
    ScopedBstr verb, attribute, argument;
    if (!verb.Assign(shape.verb) || !attribute.Assign(shape.attribute) ||
        !argument.Assign(steps.Argument())) {
      const FailureSite site = shape.sendFailed.kind == FailureSite::Kind::kTrace
                                   ? InTrace(shape.sendFailed.line)
                                   : SilentSite();
      return CompleteRequest(rip, ReportFailure(site, E_OUTOFMEMORY));
    }
    sent = connection->Send(target, rip, &out, verb.Get(), attribute.Get(), argument.Get());
  }

  if (FAILED(sent)) {
    if (shape.sendFailed.kind == FailureSite::Kind::kTrace) {
      RecordCommandError(target.object, ImplFile(), shape.sendFailed.line);
    } else {
      ReportFailure(shape.sendFailed, sent);
    }
    return CompleteRequest(rip, sent);
  }

  // Accepted: the outcome goes to the caller's callback, not to us.
  if (rip && rip->callType != Sync) return S_OK;

  if (out.status >= 0) {
    const HRESULT unpacked = steps.Unpack(*this, out.data);
    if (FAILED(unpacked)) {
      if (shape.unpackFailed.kind == FailureSite::Kind::kTrace)
        AppendErrorLocation(ImplFile(), shape.unpackFailed.line);
      return unpacked;
    }
  }
  if (shape.resultFailed.kind != FailureSite::Kind::kTrace) return out.status;
  return RecordResultError(out, ImplFile(), shape.resultFailed.line);
}
