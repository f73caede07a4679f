#pragma once
// Releases what an enumerator kept alive, without recursion. Each clone
// keeps its source alive, so the release of the last clone of a chain would
// otherwise release its source from inside its own destruction, and so on:
// one nesting per link, and a stack overflow for a long chain. A release
// that comes from inside another one on the same thread is queued instead,
// and the outermost one carries it out once the release in hand returns.
#include <unknwn.h>

// Takes over the reference of `source` (null is skipped).
void ReleaseSource(IUnknown* source);
