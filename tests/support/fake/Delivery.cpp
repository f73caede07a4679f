/*
 * Handles the answers that Respond does not fill in directly: delayed, failed or meant for a
 * callback. A failure is only returned, and a synchronous request gets its answer in the out
 * parameters whatever the delivery says.
 */
#include "tests/support/fake/Delivery.h"

#include <thread>
#include <utility>

#include "com/ComApartment.h"
#include "com/ComPtr.h"
#include "tests/support/fake/Components.h"

namespace fake {
namespace {

// The request's callback, or null when it has none that answers ITavCallback.
ComPtr<ITavCallback> CallbackOf(const TavInParams& rip) {
  ComPtr<ITavCallback> callback;
  if (rip.pCallback) rip.pCallback->QueryInterface(IID_ITavCallback, callback.ReceiveVoid());
  return callback;
}

}  // namespace

HRESULT Deliver(Components& owner, const Answer& answer, TavInParams* rip, TavOutParams* out) {
  const bool later = answer.delivery == Delivery::kCallbackLater;
  if (answer.delayMs && !later) Sleep(answer.delayMs);
  if (FAILED(answer.result)) return answer.result;
  const bool toCallback = answer.delivery != Delivery::kOut && rip && rip->callType != Sync;
  if (!toCallback) return Fill(answer, out);

  // Accepted: the answer goes to the caller's callback, if there is one.
  ComPtr<ITavCallback> callback = CallbackOf(*rip);
  // The answer is dropped here, yet the caller still gets its result and finds the out parameters
  // untouched.
  if (!callback) return answer.result;
  TavOutParams result = {};
  result.userDef = rip->userDef;
  Fill(answer, &result);
  if (!later) {
    callback->OnResult(&result);
    VariantClear(&result.data);
    return answer.result;
  }
  const DWORD delay = answer.delayMs;
  owner.DeliverLater(std::thread([callback = std::move(callback), result, delay]() mutable {
    ComApartment apartment(COINIT_MULTITHREADED);
    if (delay) Sleep(delay);
    callback->OnResult(&result);
    VariantClear(&result.data);
    // Released by hand while the apartment is still open; the captured pointer itself is destroyed
    // only after the body has ended.
    callback.Reset();
  }));
  return answer.result;
}

}  // namespace fake
