#pragma once
// How a target hands a command's answer to its caller: into pOut, or to the
// request's callback, now or later from another thread (Responder.h).
#include <windows.h>

#include "kelvane.h"
#include "tests/support/fake/Responder.h"

namespace fake {

class Components;

// Writes the answer's status and a fresh copy of its data; SendCommand's
// result. A text whose copy cannot be made arrives as a null string: the
// allocation-failure sweeps count on meeting that answer, as a controller
// short of memory may give it. Inline: the bench's every send comes here.
inline HRESULT Fill(const Answer& answer, TavOutParams* out) {
  out->status = answer.status;
  if (out->data.vt != VT_EMPTY) VariantClear(&out->data);
  if (answer.kind == Answer::Data::kValue) {
    out->data = answer.value;
  } else {
    out->data.vt = VT_BSTR;
    out->data.bstrVal =
        answer.kind == Answer::Data::kText ? SysAllocStringLen(answer.text, answer.length) : nullptr;
  }
  return answer.result;
}

// SendCommand's result once `answer` is delivered for the request `rip`.
HRESULT Deliver(Components& owner, const Answer& answer, TavInParams* rip, TavOutParams* out);

// The common case first: a plain answer into pOut.
inline HRESULT Respond(Components& owner, const Answer& answer, TavInParams* rip, TavOutParams* out) {
  if (answer.delivery == Delivery::kOut && answer.delayMs == 0 && SUCCEEDED(answer.result))
    return Fill(answer, out);
  return Deliver(owner, answer, rip, out);
}

}  // namespace fake
