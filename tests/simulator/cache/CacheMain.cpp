// tavsim_cache_check: a controller that keeps what it parsed still answers
// with what each domain holds now, whatever another process did to the file
// since the last command: a save, a reset, an edit in place, a file replaced
// by rename, a file deleted and made again. Each change keeps the size, and
// where it says so also the last-write time that the file had (as a second
// write within the same timestamp tick leaves it), so that only the file's
// identity or its bytes can tell. Each runs against a file written just now
// (its parse not yet trusted on its key alone) and against one whose time lies
// an hour back (trusted). One more case proves that an unchanged file is not
// read again: the parse is trusted, and bytes changed under a forged time go
// unseen.
//
//   tavsim_cache_check                      the parent: every case, then "N passed, M failed"
//   tavsim_cache_check ACTION PATH TAG KEEP a child: makes one change to PATH
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "com/ScopedHandle.h"
#include "kelvane.h"
#include "simulator/ControllerObject.h"

namespace {

// Every list has the same size in bytes for tags of the same length.
std::wstring PackedList(const std::wstring& tag) {
  std::wstring packed;
  for (int i = 0; i < 300; ++i) packed += tag + L"-" + std::to_wstring(1000 + i) + L"\t";
  return packed;
}

// With the byte-order mark that a save writes, so that a file written here
// and a stored copy have the same size.
std::string FileOf(const std::wstring& packed) {
  std::string bytes = "\xEF\xBB\xBF";
  for (wchar_t c : packed) bytes += c == L'\t' ? '\n' : static_cast<char>(c);
  return bytes;
}

bool GetTime(const std::wstring& path, FILETIME* time) {
  ScopedHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  return file && GetFileTime(file.Get(), nullptr, nullptr, time);
}

bool SetTime(HANDLE file, const FILETIME& time) {
  return SetFileTime(file, nullptr, nullptr, &time) != 0;
}

// Writes `bytes` over `path` with `disposition`, and gives it the last-write
// time `keep` when that is set.
bool Write(const std::wstring& path, DWORD disposition, const std::string& bytes,
           const FILETIME* keep) {
  ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (!file || !WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                          nullptr) || written != bytes.size()) {
    return false;
  }
  return !keep || SetTime(file.Get(), *keep);
}

class Client {
 public:
  bool Open() {
    ComPtr<ITavControllerObject> controller;
    ScopedBstr name;
    name.Assign(L"plant");
    ComPtr<IUnknown> bso;
    return SUCCEEDED(CTavControllerObject::CreateInstance(nullptr, IID_ITavControllerObject,
                                                          controller.ReceiveVoid())) &&
           SUCCEEDED(controller->InitController(name.Get())) &&
           SUCCEEDED(controller->CreateServiceObject(bso.Receive())) &&
           SUCCEEDED(bso.As(IID_ITavCommandService, &m_service));
  }

  // The command's data, or "failed ..." with its codes.
  std::wstring Send(const wchar_t* verb, const wchar_t* domain, const wchar_t* attribute,
                    const std::wstring& argument = L"") {
    ScopedBstr v, u, a, g;
    v.Assign(verb);
    u.Assign((std::wstring(L"/plant/CONFIG/") + domain).c_str());
    a.Assign(attribute);
    g.Assign(argument.c_str());
    TavOutParams out = {};
    const HRESULT hr = m_service->SendCommand(nullptr, &out, v.Get(), u.Get(), a.Get(), g.Get());
    std::wstring text = out.data.vt == VT_BSTR && out.data.bstrVal ? out.data.bstrVal : L"";
    VariantClear(&out.data);
    if (FAILED(hr) || FAILED(out.status)) {
      wchar_t codes[64];
      swprintf(codes, 64, L"failed 0x%08lX 0x%08lX ", static_cast<unsigned long>(hr),
               static_cast<unsigned long>(out.status));
      return codes + text;
    }
    return text;
  }
  std::wstring Names(const wchar_t* domain) { return Send(L"Get", domain, L"TypeNames"); }

 private:
  ComPtr<ITavCommandService> m_service;
};

// A child's one change. KEEP 1: the changed file keeps the last-write time
// that PATH had before.
int RunChild(const std::wstring& action, const std::wstring& path, const std::wstring& tag,
             bool keep) {
  FILETIME before = {};
  if (keep && !GetTime(path, &before)) return 2;
  const FILETIME* time = keep ? &before : nullptr;
  const std::string bytes = FileOf(PackedList(tag));
  if (action == L"edit") return Write(path, OPEN_EXISTING, bytes, time) ? 0 : 3;
  if (action == L"rename") {
    const std::wstring temporary = path + L".new";
    if (!Write(temporary, CREATE_ALWAYS, bytes, time)) return 3;
    return MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
  }
  if (action == L"recreate") {
    if (!DeleteFileW(path.c_str())) return 3;
    return Write(path, CREATE_NEW, bytes, time) ? 0 : 4;
  }
  Client client;
  if (!client.Open()) return 5;
  // `tag` names the domain to save as Axes.
  if (action == L"save") {
    return client.Send(L"Get", tag.c_str(), L"SaveAs", L"-File \"Axes\" -Mode Normal").empty() ? 0 : 6;
  }
  if (action == L"reset") return client.Send(L"Set", L"Axes", L"Reset").empty() ? 0 : 6;
  return 7;
}

bool RunInChild(const std::wstring& action, const std::wstring& path, const std::wstring& tag,
                bool keep) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\" " + action + L" \"" + path + L"\" " + tag +
                      (keep ? L" 1" : L" 0");
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return false;
  }
  ScopedHandle thread(info.hThread), process(info.hProcess);
  DWORD code = 1;
  return WaitForSingleObject(process.Get(), 60000) == WAIT_OBJECT_0 &&
         GetExitCodeProcess(process.Get(), &code) && code == 0;
}

struct Case {
  const wchar_t* name;
  const wchar_t* action;
  bool storedFirst;  // Axes has a stored copy (of Other) before the change
  bool keepTime;     // the change keeps the file's last-write time
  const wchar_t* expected;  // the tag of the list that Axes then holds
};

// The file that the change acts on: the stored copy when there is one.
const Case kCases[] = {
    {L"a save by another process", L"save", false, false, L"Other1"},
    {L"a reset by another process", L"reset", true, false, L"Axes01"},
    {L"an edit in place", L"edit", false, false, L"Edit01"},
    {L"an edit in place within the same tick", L"edit", false, true, L"Edit01"},
    {L"an edit in place of the stored copy within the same tick", L"edit", true, true, L"Edit01"},
    {L"a file replaced by rename", L"rename", false, false, L"Renam1"},
    {L"a file replaced by rename, same size and time", L"rename", false, true, L"Renam1"},
    {L"a file deleted and made again", L"recreate", false, false, L"Again1"},
};

class Checks {
 public:
  void Expect(bool ok, const std::wstring& what) {
    std::printf("%s: %ls\n", ok ? "ok" : "FAILED", what.c_str());
    (ok ? m_passed : m_failed)++;
  }
  int Finish() const {
    std::printf("%d passed, %d failed\n", m_passed, m_failed);
    return m_failed ? 1 : 0;
  }

 private:
  int m_passed = 0, m_failed = 0;
};

// Sets the file's last-write time an hour back, as a file not touched lately.
bool Age(const std::wstring& path) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t;
  t.LowPart = now.dwLowDateTime;
  t.HighPart = now.dwHighDateTime;
  t.QuadPart -= 36000000000ull;
  FILETIME old = {t.LowPart, t.HighPart};
  ScopedHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  return file && SetTime(file.Get(), old);
}

int RunParent() {
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring root = std::wstring(temp) + L"tavsim-cache-" +
                            std::to_wstring(GetCurrentProcessId());
  const std::wstring data = root + L"\\data", storage = root + L"\\storage";
  const std::wstring shipped = data + L"\\plant\\Axes", stored = storage + L"\\plant\\Axes";
  CreateDirectoryW(root.c_str(), nullptr);
  CreateDirectoryW(data.c_str(), nullptr);
  CreateDirectoryW((data + L"\\plant").c_str(), nullptr);
  SetEnvironmentVariableW(L"TAVSIM_DATA", data.c_str());
  SetEnvironmentVariableW(L"TAVSIM_STORAGE", storage.c_str());
  Checks checks;
  checks.Expect(Write(data + L"\\plant\\Other1", CREATE_ALWAYS, FileOf(PackedList(L"Other1")),
                      nullptr),
                L"the set-up");
  for (const Case& c : kCases) {
    for (const bool aged : {false, true}) {
      // A time kept from an hour back is no second write within one tick
      // but a forged time, which the last case covers.
      if (aged && c.keepTime) continue;
      const std::wstring what = std::wstring(c.name) + (aged ? L", of a file untouched lately" : L", of a file written just now");
      Client client;
      bool ok = Write(shipped, CREATE_ALWAYS, FileOf(PackedList(L"Axes01")), nullptr) &&
                DeleteFileW(stored.c_str()) | 1 && client.Open();
      std::wstring before = PackedList(L"Axes01");
      if (ok && c.storedFirst) {
        ok = client.Send(L"Get", L"Other1", L"SaveAs", L"-File \"Axes\" -Mode Normal").empty();
        before = PackedList(L"Other1");
      }
      const std::wstring& target = c.storedFirst ? stored : shipped;
      if (ok && aged) ok = Age(target);
      // Twice: the second answer comes from what the first one parsed.
      ok = ok && client.Names(L"Axes") == before && client.Names(L"Axes") == before;
      ok = ok && RunInChild(c.action, target, c.expected, c.keepTime);
      const std::wstring after = ok ? client.Names(L"Axes") : L"";
      checks.Expect(ok && after == PackedList(c.expected), what);
      if (!(ok && after == PackedList(c.expected))) {
        std::printf("  got %ls\n", after.substr(0, 40).c_str());
      }
    }
  }
  {
    // Trusted on its key: bytes changed under the same size and a forged
    // time are not read again.
    Client client;
    bool ok = Write(shipped, CREATE_ALWAYS, FileOf(PackedList(L"Axes01")), nullptr) &&
              DeleteFileW(stored.c_str()) | 1 && Age(shipped) && client.Open() &&
              client.Names(L"Axes") == PackedList(L"Axes01") &&
              RunInChild(L"edit", shipped, L"Edit01", true);
    checks.Expect(ok && client.Names(L"Axes") == PackedList(L"Axes01"),
                  L"an unchanged key is not read again");
    Client fresh;
    checks.Expect(fresh.Open() && fresh.Names(L"Axes") == PackedList(L"Edit01"),
                  L"a controller opened afterwards reads the file");
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return checks.Finish();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 5) return RunChild(argv[1], argv[2], argv[3], argv[4][0] == L'1');
  return RunParent();
}
