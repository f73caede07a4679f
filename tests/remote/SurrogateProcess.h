#pragma once
// The surrogate processes that host Kelvane, found by their program name, so
// that a test can see that one runs, kill it, and wait for it to end.
#include <windows.h>
#include <tlhelp32.h>

#include <vector>

#include "com/ScopedHandle.h"

inline std::vector<DWORD> SurrogateProcesses() {
  std::vector<DWORD> ids;
  ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return ids;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
       more = Process32NextW(snapshot.Get(), &entry)) {
    if (lstrcmpiW(entry.szExeFile, L"kelvane-surrogate.exe") == 0) ids.push_back(entry.th32ProcessID);
  }
  return ids;
}

// Waits until no surrogate runs; false if one still does after `ms`.
inline bool NoSurrogateWithin(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (!SurrogateProcesses().empty()) {
    if (GetTickCount64() > end) return false;
    Sleep(50);
  }
  return true;
}

inline bool KillProcess(DWORD id) {
  ScopedHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
  if (!process) return false;
  TerminateProcess(process.Get(), 9);
  return WaitForSingleObject(process.Get(), 10000) == WAIT_OBJECT_0;
}
