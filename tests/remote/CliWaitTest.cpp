// kelvane.exe --async --out-of-process waiting for an answer that does not
// come: while its surrogate is killed, it notices within a second or two and
// says that the request's outcome is unknown (exit status 3), instead of
// waiting out its timeout and calling it a failure; while the surrogate still
// works on the request, it ends at its own timeout, not when that work ends.
// The save it waits for is held back by this test, which keeps the target
// file open.
//
// Disabled in the suite's main run: run_remote.sh runs them on their own (a
// killed surrogate's class registration stays until the prefix's services
// restart), with the client's path in KELVANE_CLI.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/remote/RemoteSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/remote/SurrogateProcess.h"
#include "tests/remote/UserStorage.h"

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

// A save by kelvane.exe onto a file that the object holds open, so that the
// save keeps retrying (for about five seconds) until the file is let go.
class HeldSave {
 public:
  HeldSave() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    m_storage = std::wstring(temp) + L"kelvane-cliwait-" + std::to_wstring(GetCurrentProcessId());
    m_folder = m_storage + L"\\demo";
    CreateDirectoryW(m_storage.c_str(), nullptr);
    CreateDirectoryW(m_folder.c_str(), nullptr);
    EmptyFolder(m_folder);
    m_setting.reset(new UserStorageSetting(m_storage));  // what the surrogate's simulator uses
    m_held.Reset(CreateFileW((m_folder + L"\\held").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             CREATE_ALWAYS, 0, nullptr));
  }
  ~HeldSave() {
    m_held.Reset();
    m_setting.reset();
    EmptyFolder(m_folder);
    RemoveDirectoryW(m_folder.c_str());
    RemoveDirectoryW(m_storage.c_str());
  }

  bool Holding() const { return m_held.Get() != nullptr; }

  // Starts the client with --timeout `seconds`; true once its save has begun
  // (its temporary file is there: the rename then waits for the held file).
  bool Start(const wchar_t* cli, const wchar_t* seconds) {
    m_client = StartChild(std::wstring(L"\"") + cli +
                              L"\" save /demo/CONFIG/Axes held --async --out-of-process --timeout " +
                              seconds,
                          ChildHandles::kOurs);
    if (!m_client) return false;
    const ULONGLONG end = GetTickCount64() + kWaitMs;
    while (!TemporaryFileIn(m_folder) && GetTickCount64() < end) Sleep(20);
    return TemporaryFileIn(m_folder);
  }

  // The client's exit status once it has ended, within `ms`; -1 if it has not.
  long Ended(DWORD ms) const {
    if (WaitForSingleObject(m_client.Get(), ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(m_client.Get(), &code);
    return static_cast<long>(code);
  }

 private:
  std::wstring m_storage;
  std::unique_ptr<UserStorageSetting> m_setting;
  std::wstring m_folder;
  ScopedHandle m_held;
  ScopedHandle m_client;
};

std::wstring CliPath() {
  wchar_t cli[MAX_PATH] = {};
  GetEnvironmentVariableW(L"KELVANE_CLI", cli, MAX_PATH);
  return cli;
}

// First, while nothing was killed yet: the surrogate it leaves must end by itself.
TEST(CliWait, DISABLED_TheCliEndsAtItsTimeoutWhileItsSurrogateStillWorks) {
  const std::wstring cli = CliPath();
  ASSERT_FALSE(cli.empty());
  ASSERT_TRUE(NoSurrogateWithin(kWaitMs));
  HeldSave save;
  ASSERT_TRUE(save.Holding());
  ASSERT_TRUE(save.Start(cli.c_str(), L"1")) << "the save never began";
  const ULONGLONG began = GetTickCount64();
  // The save goes on for seconds more in the surrogate, which the client
  // must not wait for once its second is up.
  const long code = save.Ended(kWaitMs);
  const ULONGLONG ended = GetTickCount64() - began;
  EXPECT_EQ(3, code) << "an accepted request that got no answer in time has an unknown outcome";
  EXPECT_LT(ended, 3000u) << "the client with --timeout 1 ended " << ended << " ms after its save began";
  std::printf("the client ended %llu ms after its save began\n", static_cast<unsigned long long>(ended));
  // What the client left in the surrogate is the surrogate's to end.
  EXPECT_TRUE(NoSurrogateWithin(kWaitMs)) << "the surrogate outlived the client it served";
}

TEST(CliWait, DISABLED_TheCliNoticesItsSurrogateKilledWhileItWaits) {
  const std::wstring cli = CliPath();
  ASSERT_FALSE(cli.empty());
  ASSERT_TRUE(NoSurrogateWithin(kWaitMs));
  HeldSave save;
  ASSERT_TRUE(save.Holding());
  ASSERT_TRUE(save.Start(cli.c_str(), L"60")) << "the save never began";
  const std::vector<DWORD> surrogates = SurrogateProcesses();
  ASSERT_EQ(1u, surrogates.size());
  ASSERT_TRUE(KillProcess(surrogates[0]));
  const ULONGLONG killed = GetTickCount64();

  const long code = save.Ended(20000);
  ASSERT_NE(-1, code) << "the client did not end";
  const ULONGLONG noticed = GetTickCount64() - killed;
  EXPECT_EQ(3, code) << "an accepted request whose surrogate died has an unknown outcome";
  EXPECT_LT(noticed, 3000u) << "the client noticed its surrogate's end only after " << noticed << " ms";
  std::printf("the client noticed its surrogate's end after %llu ms\n",
              static_cast<unsigned long long>(noticed));
}

}  // namespace
