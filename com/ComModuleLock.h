#pragma once
// One lock on the module for as long as it lives. An object takes it as its
// first base (or first field), so that it is given back last: after every
// field of the object has been released. Until then the module answers that
// it cannot be unloaded, and no host frees the code that a destructor still
// runs (releasing a field may wait for queued work to finish).
#include "com/ComModule.h"

class ComModuleLock {
 public:
  ComModuleLock() { g_module.Lock(); }
  ~ComModuleLock() { g_module.Unlock(); }
  ComModuleLock(const ComModuleLock&) = delete;
  ComModuleLock& operator=(const ComModuleLock&) = delete;
};
