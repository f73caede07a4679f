#pragma once
// The owners of kernel handles. ScopedHandle: a file, a process, an event, a
// thread; both "no handle" values that the system hands out, null and
// INVALID_HANDLE_VALUE, count as empty. ScopedFindHandle: the handle of a
// FindFirstFile search.
#include <windows.h>

#include "com/UniqueAny.h"

struct KernelHandleTraits {
  using Value = HANDLE;
  static Value Empty() { return nullptr; }
  static bool IsEmpty(Value handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }
  static bool Close(Value handle) { return CloseHandle(handle) != FALSE; }
};
using ScopedHandle = UniqueAny<KernelHandleTraits>;

struct FindHandleTraits {
  using Value = HANDLE;
  static Value Empty() { return INVALID_HANDLE_VALUE; }
  static bool IsEmpty(Value handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }
  static bool Close(Value handle) { return FindClose(handle) != FALSE; }
};
using ScopedFindHandle = UniqueAny<FindHandleTraits>;
