// The records travel between this module and the controller-access
// components as raw memory: their layout is part of the contract.
#include <cstddef>

#include "kelvane.h"

// The seven fields of 4 bytes each give 28 bytes. As pCallback takes only the 4 bytes from 4 to 8,
// a build with 64-bit pointers stops here.
static_assert(sizeof(TavInParams) == 28 && alignof(TavInParams) == 4, "TavInParams layout");
static_assert(offsetof(TavInParams, riid) == 0 && offsetof(TavInParams, pCallback) == 4 &&
                  offsetof(TavInParams, callType) == 8 && offsetof(TavInParams, timeOut) == 12 &&
                  offsetof(TavInParams, userDef) == 16 && offsetof(TavInParams, reserved) == 20 &&
                  offsetof(TavInParams, cid) == 24,
              "TavInParams field offsets");
// The values are fixed as well as the size. Async is 0, so a zero-filled record asks for an
// asynchronous call, and a synchronous caller has to set callType.
static_assert(sizeof(TavCallType) == 4 && Async == 0 && Sync == 1, "TavCallType");

// The alignment of 8 puts data at 8, leaving a gap after the 4-byte status. The VARIANT takes 16
// bytes, up to userDef at 24.
static_assert(sizeof(TavOutParams) == 32 && alignof(TavOutParams) == 8, "TavOutParams layout");
static_assert(offsetof(TavOutParams, status) == 0 && offsetof(TavOutParams, data) == 8 &&
                  offsetof(TavOutParams, userDef) == 24 && offsetof(TavOutParams, reserved) == 28,
              "TavOutParams field offsets");

// The cursor's size carries the next check: it starts at 4, and 4 + 16 gives noOfElts at 20.
static_assert(sizeof(TavRetrievalCursor) == 16, "TavRetrievalCursor layout");
static_assert(sizeof(TavRetrievalParams) == 28 && alignof(TavRetrievalParams) == 4 &&
                  offsetof(TavRetrievalParams, mark) == 0 &&
                  offsetof(TavRetrievalParams, cursor) == 4 &&
                  offsetof(TavRetrievalParams, noOfElts) == 20 &&
                  offsetof(TavRetrievalParams, bLast) == 24,
              "TavRetrievalParams layout");

// The total of 24 leaves containData exactly 4 bytes from offset 20, with no padding after it.
static_assert(offsetof(TavEventParams, riid) == 0 && offsetof(TavEventParams, pSink) == 4 &&
                  offsetof(TavEventParams, subscriptionType) == 8 &&
                  offsetof(TavEventParams, pollTime) == 12 &&
                  offsetof(TavEventParams, userDef) == 16 &&
                  offsetof(TavEventParams, containData) == 20 && sizeof(TavEventParams) == 24,
              "TavEventParams field order");
static_assert(sizeof(TavContainData) == 4 && Data == 0 && NoData == 1 && BinaryData == 2,
              "TavContainData");
