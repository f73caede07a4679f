/*
 * Collects memory figures by running a second program and reading back the text file it writes.
 * RunMemoryProbe starts it twice; each time RunProbe creates a temporary file, passes its path as
 * the last argument, waits for the exit and parses the lines into the report. The second run
 * starts only if the first succeeded, and figures from the first stay in the report if the second
 * fails.
 */
#include "bench/MemoryProbe.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/common/Names.h"

namespace bench {
namespace {

std::wstring BesideThisProgram(const wchar_t* file) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, length);
  const size_t slash = dir.find_last_of(L"\\/");
  return (slash == std::wstring::npos ? L"" : dir.substr(0, slash + 1)) + file;
}

// By value, because CreateProcessW may write into the command line buffer it is given.
bool RunAndWait(std::wstring commandLine) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  WaitForSingleObject(process.hProcess, INFINITE);
  // Starting from 1 makes a failed exit code query count as a failed run.
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code == 0;
}

}  // namespace

namespace {

// Runs the probe with `arguments` and a result file, and adds its figures.
bool RunProbe(const std::wstring& arguments, Report& report) {
  wchar_t tempDir[MAX_PATH], resultPath[MAX_PATH];
  if (!GetTempPathW(MAX_PATH, tempDir) || !GetTempFileNameW(tempDir, L"kbm", 0, resultPath))
    return false;
  const std::wstring command = L"\"" + BesideThisProgram(L"kelvane-bench-memory.exe") + L"\" " +
                               arguments + L" \"" + resultPath + L"\"";
  bool ok = RunAndWait(command);
  // One figure a line: what<TAB>bytes<TAB>detail.
  FILE* in = ok ? _wfopen(resultPath, L"r") : nullptr;
  ok = in != nullptr;
  char line[512];
  while (in && std::fgets(line, sizeof line, in)) {
    line[std::strcspn(line, "\r\n")] = '\0';
    // "peak\t4096\tlist" is cut in place into "peak", 4096.0 and "list"; a line with fewer than
    // two tabs is skipped.
    char* bytes = std::strchr(line, '\t');
    char* detail = bytes ? std::strchr(bytes + 1, '\t') : nullptr;
    if (!detail) continue;
    *bytes++ = '\0';
    *detail++ = '\0';
    report.AddMemory({line, std::atof(bytes), detail});
  }
  if (in) std::fclose(in);
  // GetTempFileNameW with 0 has already created the file, so it must go even when the probe
  // failed.
  DeleteFileW(resultPath);
  return ok;
}

}  // namespace

bool RunMemoryProbe(size_t listBytes, size_t countNames, Report& report) {
  // The same list's size, once through the bench's controller, once through
  // the simulator, each in a fresh process.
  return RunProbe(std::to_wstring(listBytes) + L" " + std::to_wstring(countNames), report) &&
         RunProbe(L"--simulator " + std::to_wstring(NamesForPackedBytes(listBytes)), report);
}

}  // namespace bench
