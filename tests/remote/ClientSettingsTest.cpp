// Two clients of one surrogate with different TAVSIM_STORAGE: neither
// client's variable reaches the simulator there, not even that of the client
// that started the surrogate; both saves land in the user's own storage
// folder, and the second client (kelvane.exe, whose path KELVANE_CLI gives)
// warns that its variable is not what the surrogate uses.
#include <cstdio>
#include <string>

#include "com/ScopedBstr.h"
#include "tests/remote/RemoteSupport.h"
#include "tests/remote/SurrogateProcess.h"
#include "tests/remote/UserStorage.h"

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += static_cast<char>(c);  // the paths here are ASCII
  return out;
}

// Runs `command` with its stderr into `errFile`; its exit status, -1 if it
// could not start or did not end within the tests' wait.
long RunClient(std::wstring command, const std::wstring& errFile) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  ScopedHandle err(CreateFileW(errFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));
  if (!err) return -1;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = err.Get();
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) return -1;
  ScopedHandle process(info.hProcess);
  ScopedHandle thread(info.hThread);
  if (WaitForSingleObject(process.Get(), kWaitMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(process.Get(), &code);
  return static_cast<long>(code);
}

std::string ReadText(const std::wstring& path) {
  std::string text;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return text;
  char buffer[512];
  for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) text.append(buffer, got);
  std::fclose(file);
  std::string plain;
  for (char c : text) {
    if (c != '\r') plain += c;
  }
  return plain;
}

TEST(ClientSettings, EveryClientsSaveLandsInTheUsersStorageOutOfProcess) {
  wchar_t cli[MAX_PATH] = {};
  GetEnvironmentVariableW(L"KELVANE_CLI", cli, MAX_PATH);
  ASSERT_NE(cli[0], L'\0') << "KELVANE_CLI names no kelvane.exe";
  ASSERT_TRUE(NoSurrogateWithin(kWaitMs)) << "a surrogate of an earlier test runs";
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring base = std::wstring(temp) + L"kelvane-clients-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring user = base + L"\\user", first = base + L"\\first", second = base + L"\\second";
  CreateDirectoryW(base.c_str(), nullptr);
  for (const std::wstring& folder : {user, first, second}) CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring errFile = base + L"\\second.err";
  long code = -1;
  {
    const UserStorageSetting setting(user);
    // The first client starts the surrogate, which inherits its variable.
    SetEnvironmentVariableW(L"TAVSIM_STORAGE", first.c_str());
    const ComApartment com(COINIT_MULTITHREADED);
    ComPtr<IKelvane> kelvane = CreateKelvane(CLSCTX_LOCAL_SERVER);
    ASSERT_TRUE(kelvane);
    ScopedBstr url, file;
    url.Assign(L"/demo/CONFIG/Axes");
    file.Assign(L"by-first");
    EXPECT_EQ(S_OK, kelvane->Init(url.Get()));
    EXPECT_EQ(S_OK, kelvane->SaveAs(nullptr, file.Get()));
    EXPECT_EQ(1u, SurrogateProcesses().size());
    // The second client, while the first holds the surrogate.
    SetEnvironmentVariableW(L"TAVSIM_STORAGE", second.c_str());
    code = RunClient(std::wstring(L"\"") + cli + L"\" save /demo/CONFIG/Axes by-second --out-of-process", errFile);
    SetEnvironmentVariableW(L"TAVSIM_STORAGE", nullptr);
    EXPECT_EQ(1u, SurrogateProcesses().size()) << "the second client was not served by the first's surrogate";
  }
  EXPECT_EQ(0, code);
  EXPECT_TRUE(Exists(user + L"\\demo\\by-first")) << "the first client's save is not in the user's storage";
  EXPECT_TRUE(Exists(user + L"\\demo\\by-second")) << "the second client's save is not in the user's storage";
  EXPECT_FALSE(Exists(first + L"\\demo\\by-first"));
  EXPECT_FALSE(Exists(first + L"\\demo\\by-second")) << "the second client's save is in the first client's storage";
  EXPECT_FALSE(Exists(second + L"\\demo\\by-second"));
  EXPECT_EQ(ReadText(errFile),
            "kelvane: warning: TAVSIM_STORAGE is \"" + Narrow(second) +
                "\", which the surrogate does not read: its simulator uses \"" + Narrow(user) +
                "\" (HKEY_CURRENT_USER\\Software\\Kelvane\\Simulator\\StorageFolder); to use it there too: "
                "kelvane settings --storage \"" + Narrow(second) + "\"\n");
  EXPECT_TRUE(NoSurrogateWithin(kWaitMs)) << "the surrogate outlived its clients";
  for (const std::wstring& folder : {user, first, second}) {
    for (const wchar_t* name : {L"by-first", L"by-second"}) DeleteFileW((folder + L"\\demo\\" + name).c_str());
    RemoveDirectoryW((folder + L"\\demo").c_str());
    RemoveDirectoryW(folder.c_str());
  }
  DeleteFileW(errFile.c_str());
  RemoveDirectoryW(base.c_str());
}

}  // namespace
