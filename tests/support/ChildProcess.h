#pragma once
// Starting a test's child process (often the test program itself with other
// arguments): its process handle, or null when it cannot start. With
// kOurs, the child writes on this process's own standard handles, so that
// its report lands in the same output; with kItsOwn it gets none of them.
#include <windows.h>

#include <string>

#include "com/ScopedHandle.h"

enum class ChildHandles { kItsOwn, kOurs };

inline ScopedHandle StartChild(std::wstring commandLine, ChildHandles handles) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  const bool ours = handles == ChildHandles::kOurs;
  if (ours) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, ours ? TRUE : FALSE, 0, nullptr,
                      nullptr, &startup, &info)) {
    return ScopedHandle();
  }
  ScopedHandle thread(info.hThread);
  return ScopedHandle(info.hProcess);
}

// This program's own path, quoted for a command line.
inline std::wstring QuotedSelf() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return std::wstring(L"\"") + self + L"\"";
}
