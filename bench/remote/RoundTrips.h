#pragma once
// Counts the round trips that this process makes: every call that leaves
// it or its apartment through COM's channel (a proxy's method, a remote
// AddRef or Release, a QueryInterface that travels) passes a channel hook
// once on the caller's side. Counted, so that a figure per request is what
// the request made, not what it should make.
#include <windows.h>

namespace bench {

// Installs the hook once for the process; false when COM refused it.
bool CountRoundTrips();
LONG RoundTrips();

}  // namespace bench
