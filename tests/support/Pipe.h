#pragma once
// Pipe: an anonymous pipe whose two ends are owned, for tests that write to
// a reader they control (one that drains, or one that has gone).
#include <windows.h>

#include "com/ScopedHandle.h"

struct Pipe {
  // Opens both ends; `size` is the buffer the system is asked for (0: its own).
  bool Open(DWORD size = 0) {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, size)) return false;
    read.Reset(readEnd);
    write.Reset(writeEnd);
    return true;
  }
  ScopedHandle read;
  ScopedHandle write;
};
