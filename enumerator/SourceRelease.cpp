#include "enumerator/SourceRelease.h"

#include <iterator>

namespace {

// The sources that releases nested inside the outermost one handed over,
// on this thread. A chain hands over one at a time; a release that finds
// no room (sources of another kind doing releases of their own) is made at
// once, nested by one more level.
struct PendingSources {
  IUnknown* sources[8];
  int count = 0;
};

thread_local PendingSources* t_pending = nullptr;

}  // namespace

void ReleaseSource(IUnknown* source) {
  if (!source) return;
  if (PendingSources* pending = t_pending) {
    if (pending->count < static_cast<int>(std::size(pending->sources))) {
      pending->sources[pending->count++] = source;
      return;
    }
    source->Release();
    return;
  }
  PendingSources outermost;
  t_pending = &outermost;
  source->Release();
  while (outermost.count > 0) outermost.sources[--outermost.count]->Release();
  t_pending = nullptr;
}
