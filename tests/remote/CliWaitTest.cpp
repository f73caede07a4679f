// kelvane.exe --async --out-of-process waiting for an answer while its
// surrogate is killed: it notices within a second or two and says that the
// request's outcome is unknown (exit status 3), instead of waiting out its
// timeout and calling it a failure. The save it waits for is held back by
// this test, which keeps the target file open.
//
// Disabled in the suite's main run: run_remote.sh runs it on its own (a
// killed surrogate's class registration stays until the prefix's services
// restart), with the client's path in KELVANE_CLI.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/remote/RemoteSupport.h"
#include "tests/remote/SurrogateProcess.h"

namespace {

// Deletes the files in `folder` (one of an earlier run may be left).
void EmptyFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

bool TemporaryFileIn(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\~tavsim-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

TEST(CliWait, DISABLED_TheCliNoticesItsSurrogateKilledWhileItWaits) {
  wchar_t cli[MAX_PATH] = {};
  ASSERT_NE(0u, GetEnvironmentVariableW(L"KELVANE_CLI", cli, MAX_PATH));
  ASSERT_TRUE(NoSurrogateWithin(kWaitMs));
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring storage = std::wstring(temp) + L"kelvane-cliwait-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring folder = storage + L"\\demo";
  CreateDirectoryW(storage.c_str(), nullptr);
  CreateDirectoryW(folder.c_str(), nullptr);
  EmptyFolder(folder);
  SetEnvironmentVariableW(L"TAVSIM_STORAGE", storage.c_str());  // the client's, and its surrogate's
  ScopedHandle held(CreateFileW((folder + L"\\held").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(held);

  std::wstring command = std::wstring(L"\"") + cli +
                         L"\" save /demo/CONFIG/Axes held --async --out-of-process --timeout 60";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info = {};
  ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &info));
  ScopedHandle client(info.hProcess);
  ScopedHandle clientThread(info.hThread);

  // The save has begun once its temporary file is there; its rename then
  // waits for the file that this test holds.
  const ULONGLONG end = GetTickCount64() + kWaitMs;
  while (!TemporaryFileIn(folder) && GetTickCount64() < end) Sleep(20);
  ASSERT_TRUE(TemporaryFileIn(folder)) << "the save never began";
  const std::vector<DWORD> surrogates = SurrogateProcesses();
  ASSERT_EQ(1u, surrogates.size());
  ASSERT_TRUE(KillProcess(surrogates[0]));
  const ULONGLONG killed = GetTickCount64();

  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(client.Get(), 20000));
  const ULONGLONG noticed = GetTickCount64() - killed;
  DWORD code = 0;
  GetExitCodeProcess(client.Get(), &code);
  EXPECT_EQ(3u, code) << "an accepted request whose surrogate died has an unknown outcome";
  EXPECT_LT(noticed, 3000u) << "the client noticed its surrogate's end only after " << noticed << " ms";
  std::printf("the client noticed its surrogate's end after %llu ms\n",
              static_cast<unsigned long long>(noticed));

  held.Reset();
  SetEnvironmentVariableW(L"TAVSIM_STORAGE", nullptr);
  EmptyFolder(folder);
  RemoveDirectoryW(folder.c_str());
  RemoveDirectoryW(storage.c_str());
}

}  // namespace
