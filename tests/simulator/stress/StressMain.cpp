// tavsim_stress: several processes on one domain at once. Writers save
// their own domains over a shared one and over a file of their own, which
// they read back; resetters reset the shared domain; readers read both. One
// more writer is killed in the middle of its saves. Every process counts
// what would be a fault: a command that failed, a save that did not stick,
// a read that matches no complete list. The parent then checks that nothing
// half-written or temporary is left and that the data folder is as it was.
//
//   tavsim_stress                      the parent: sets up, runs, checks
//   tavsim_stress ROLE INDEX GO_EVENT  a child (writer, resetter, reader, doomed)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "com/ScopedHandle.h"
#include "kelvane.h"
#include "simulator/ControllerObject.h"
#include "tests/support/ChildProcess.h"

namespace {

constexpr int kWriters = 3;
constexpr int kResetters = 2;
constexpr int kReaders = 3;
constexpr DWORD kRunMs = 3000;         // how long each child keeps going
constexpr DWORD kParentLimitMs = 50000;  // the whole run, well inside the test's limit
constexpr int kNamesPerDomain = 1500;

// The list that the shipped domain `name` holds: enough names that a write
// takes several system calls, and one that is not ASCII.
std::wstring PackedList(const std::wstring& name, int count = kNamesPerDomain) {
  std::wstring packed;
  for (int i = 0; i < count; ++i) {
    packed += name + L"-" + std::to_wstring(i) + (i % 100 == 7 ? L"-caf\u00e9" : L"") + L"\t";
  }
  return packed;
}

std::wstring Source(int writer, int which) {
  return L"W" + std::to_wstring(writer) + (which ? L"b" : L"a");
}
std::wstring Own(int writer) { return L"Own" + std::to_wstring(writer); }
std::wstring Url(const std::wstring& domain) { return L"/plant/CONFIG/" + domain; }

std::string Utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], n, nullptr,
                      nullptr);
  return bytes;
}

std::string FileOf(const std::wstring& packed) {
  std::wstring lines = packed;
  for (wchar_t& c : lines) {
    if (c == L'\t') c = L'\n';
  }
  return Utf8(lines);
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                           nullptr) &&
         written == bytes.size();
}

std::string ReadFileBytes(const std::wstring& path) {
  ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (file && ReadFile(file.Get(), buffer, sizeof(buffer), &got, nullptr) && got) {
    bytes.append(buffer, got);
  }
  return bytes;
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  ScopedFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (!search.Valid()) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search.Get(), &found));
  return names;
}

// One child's commands, all through one command service.
class Client {
 public:
  bool Open() {
    ComPtr<ITavControllerObject> controller;
    if (FAILED(CTavControllerObject::CreateInstance(nullptr, IID_ITavControllerObject,
                                                    controller.ReceiveVoid()))) {
      return false;
    }
    ScopedBstr name;
    name.Assign(L"plant");
    ComPtr<IUnknown> bso;
    if (FAILED(controller->InitController(name.Get())) ||
        FAILED(controller->CreateServiceObject(bso.Receive()))) {
      return false;
    }
    return SUCCEEDED(bso.As(IID_ITavCommandService, &m_service));
  }

  // The command's data on success; on failure counts it and says why.
  bool Send(const wchar_t* verb, const std::wstring& domain, const wchar_t* attribute,
            const std::wstring& argument, std::wstring* data) {
    ScopedBstr v, u, a, g;
    v.Assign(verb);
    u.Assign(Url(domain).c_str());
    a.Assign(attribute);
    g.Assign(argument.c_str());
    TavOutParams out = {};
    const HRESULT hr = m_service->SendCommand(nullptr, &out, v.Get(), u.Get(), a.Get(), g.Get());
    const std::wstring text = out.data.vt == VT_BSTR && out.data.bstrVal ? out.data.bstrVal : L"";
    VariantClear(&out.data);
    if (FAILED(hr) || FAILED(out.status)) {
      ++falseFailures;
      std::fprintf(stderr, "%ls %ls %ls failed: 0x%08lX 0x%08lX %s\n", verb, attribute,
                   domain.c_str(), static_cast<unsigned long>(hr),
                   static_cast<unsigned long>(out.status), Utf8(text).c_str());
      return false;
    }
    if (data) *data = text;
    return true;
  }

  bool SaveAs(const std::wstring& domain, const std::wstring& file) {
    return Send(L"Get", domain, L"SaveAs", L"-File \"" + file + L"\" -Mode Normal", nullptr);
  }

  long falseFailures = 0;

 private:
  ComPtr<ITavCommandService> m_service;
};

// Every complete list that the shared domain may hold.
std::set<std::wstring> SharedContents() {
  std::set<std::wstring> lists = {PackedList(L"Axes")};
  for (int w = 0; w < kWriters; ++w) {
    lists.insert(PackedList(Source(w, 0)));
    lists.insert(PackedList(Source(w, 1)));
  }
  return lists;
}

int RunChild(const std::wstring& role, int index, const wchar_t* goEvent) {
  Client client;
  if (!client.Open()) {
    std::fprintf(stderr, "%ls %d: cannot open the controller\n", role.c_str(), index);
    return 2;
  }
  ScopedHandle go(OpenEventW(SYNCHRONIZE, FALSE, goEvent));
  if (!go || WaitForSingleObject(go.Get(), kParentLimitMs) != WAIT_OBJECT_0) return 2;
  const std::set<std::wstring> shared = SharedContents();
  // The doomed writer keeps saving until it is killed.
  const ULONGLONG stop = GetTickCount64() + (role == L"doomed" ? kParentLimitMs : kRunMs);
  long operations = 0, lost = 0, torn = 0;
  for (int round = 0; GetTickCount64() < stop; ++round) {
    ++operations;
    std::wstring data;
    if (role == L"doomed") {
      client.SaveAs(L"Big", L"Doomed");
      continue;
    }
    if (role == L"writer") {
      const int which = round % 2;
      client.SaveAs(Source(index, which), L"Axes");
      if (client.SaveAs(Source(index, which), Own(index)) &&
          client.Send(L"Get", Own(index), L"TypeNames", L"", &data) &&
          data != PackedList(Source(index, which))) {
        ++lost;
        std::fprintf(stderr, "writer %d: %ls does not read back as saved\n", index,
                     Own(index).c_str());
      }
    } else if (role == L"resetter") {
      client.Send(L"Set", L"Axes", L"Reset", L"", nullptr);
    } else {
      if (client.Send(L"Get", L"Axes", L"TypeNames", L"", &data) && !shared.count(data)) ++torn;
      const int other = round % kWriters;
      if (client.Send(L"Get", Own(other), L"TypeNames", L"", &data) &&
          data != PackedList(Source(other, 0)) && data != PackedList(Source(other, 1))) {
        ++torn;
      }
      if (client.Send(L"Get", L"Axes", L"NumChilds", L"", &data) &&
          data != std::to_wstring(kNamesPerDomain)) {
        ++torn;
      }
    }
  }
  std::printf("%ls %d: %ld rounds, %ld false failures, %ld lost saves, %ld torn reads\n",
              role.c_str(), index, operations, client.falseFailures, lost, torn);
  std::fflush(stdout);
  return client.falseFailures || lost || torn ? 1 : 0;
}

struct Child {
  std::wstring role;
  int index;
  ScopedHandle process;
};

bool Start(const std::wstring& role, int index, const std::wstring& goEvent, Child* child) {
  // The children report on this program's own output.
  ScopedHandle process = StartChild(
      QuotedSelf() + L" " + role + L" " + std::to_wstring(index) + L" " + goEvent, ChildHandles::kOurs);
  if (!process) return false;
  child->role = role;
  child->index = index;
  child->process = std::move(process);
  return true;
}

int RunParent() {
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring id = std::to_wstring(GetCurrentProcessId());
  const std::wstring root = std::wstring(temp) + L"tavsim-stress-" + id;
  const std::wstring data = root + L"\\data", storage = root + L"\\storage";
  CreateDirectoryW(root.c_str(), nullptr);
  CreateDirectoryW(data.c_str(), nullptr);
  CreateDirectoryW((data + L"\\plant").c_str(), nullptr);
  std::vector<std::wstring> shipped = {L"Axes", L"Big"};
  for (int w = 0; w < kWriters; ++w) {
    shipped.push_back(Source(w, 0));
    shipped.push_back(Source(w, 1));
  }
  bool ok = true;
  for (const std::wstring& name : shipped) {
    // The doomed writer saves a large domain, so that it dies inside a save.
    const std::wstring packed = name == L"Big" ? PackedList(name, 200000) : PackedList(name);
    ok = WriteFileBytes(data + L"\\plant\\" + name, FileOf(packed)) && ok;
  }
  SetEnvironmentVariableW(L"TAVSIM_DATA", data.c_str());
  SetEnvironmentVariableW(L"TAVSIM_STORAGE", storage.c_str());
  {
    // Each writer's own file exists before anyone reads it.
    Client setup;
    ok = setup.Open() && ok;
    for (int w = 0; ok && w < kWriters; ++w) ok = setup.SaveAs(Source(w, 0), Own(w)) && ok;
  }
  if (!ok) {
    std::fprintf(stderr, "cannot set up %ls\n", root.c_str());
    std::printf("0 passed, 1 failed\n");
    return 1;
  }

  const std::wstring goEvent = L"Local\\tavsim-stress-go-" + id;
  ScopedHandle go(CreateEventW(nullptr, TRUE, FALSE, goEvent.c_str()));
  std::vector<Child> children(kWriters + kResetters + kReaders);
  size_t n = 0;
  for (int i = 0; i < kWriters; ++i) ok = Start(L"writer", i, goEvent, &children[n++]) && ok;
  for (int i = 0; i < kResetters; ++i) ok = Start(L"resetter", i, goEvent, &children[n++]) && ok;
  for (int i = 0; i < kReaders; ++i) ok = Start(L"reader", i, goEvent, &children[n++]) && ok;
  Child doomed;
  ok = Start(L"doomed", 99, goEvent, &doomed) && ok;
  if (!ok) std::fprintf(stderr, "cannot start the children\n");
  SetEvent(go.Get());

  // The doomed writer goes in the middle of a save of the large domain: as
  // soon as its temporary file is seen, or at the latest half way through.
  const std::wstring doomedFiles = storage + L"\\plant\\~tavsim-" +
                                   std::to_wstring(GetProcessId(doomed.process.Get())) + L"-*";
  for (const ULONGLONG end = GetTickCount64() + kRunMs / 2; GetTickCount64() < end; Sleep(1)) {
    WIN32_FIND_DATAW found;
    if (ScopedFindHandle(FindFirstFileW(doomedFiles.c_str(), &found)).Valid()) break;
  }
  TerminateProcess(doomed.process.Get(), 99);
  WaitForSingleObject(doomed.process.Get(), kParentLimitMs);

  const ULONGLONG limit = GetTickCount64() + kParentLimitMs;
  for (Child& child : children) {
    if (!child.process) continue;
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now < limit ? static_cast<DWORD>(limit - now) : 0;
    DWORD code = 1;
    if (WaitForSingleObject(child.process.Get(), left) != WAIT_OBJECT_0) {
      std::fprintf(stderr, "%ls %d did not finish in time\n", child.role.c_str(), child.index);
      TerminateProcess(child.process.Get(), 3);
      ok = false;
    } else if (!GetExitCodeProcess(child.process.Get(), &code) || code != 0) {
      std::fprintf(stderr, "%ls %d exited with %lu\n", child.role.c_str(), child.index, code);
      ok = false;
    }
  }

  // What the killed writer left is cleared when a controller opens; nothing
  // but the saved domains remains, each one complete.
  size_t left = 0;
  for (const std::wstring& name : FilesIn(storage + L"\\plant")) left += name[0] == L'~' ? 1 : 0;
  std::printf("the killed writer left %u temporary file(s)\n", static_cast<unsigned>(left));
  Client after;
  ok = after.Open() && ok;
  std::set<std::wstring> expected = {L"Axes", L"Doomed"};
  for (int w = 0; w < kWriters; ++w) expected.insert(Own(w));
  for (const std::wstring& name : FilesIn(storage + L"\\plant")) {
    if (!expected.count(name)) {
      std::fprintf(stderr, "left in storage: %ls\n", name.c_str());
      ok = false;
    }
  }
  for (const std::wstring& name : shipped) {
    const std::wstring packed = name == L"Big" ? PackedList(name, 200000) : PackedList(name);
    if (ReadFileBytes(data + L"\\plant\\" + name) != FileOf(packed)) {
      std::fprintf(stderr, "the shipped domain %ls changed\n", name.c_str());
      ok = false;
    }
  }
  std::wstring big;
  const DWORD doomedFile = GetFileAttributesW((storage + L"\\plant\\Doomed").c_str());
  if (doomedFile != INVALID_FILE_ATTRIBUTES && after.Send(L"Get", L"Doomed", L"TypeNames", L"", &big) && big != PackedList(L"Big", 200000)) {
    std::fprintf(stderr, "the killed writer's save is torn\n");
    ok = false;
  }
  if (FilesIn(data + L"\\plant").size() != shipped.size()) {
    std::fprintf(stderr, "the data folder holds more than was shipped\n");
    ok = false;
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  std::printf("%s\n", ok ? "no false failure, no lost save, no torn read, nothing left over"
                         : "FAILED");
  // The whole run is one check; its verdict is the closing line.
  std::printf("%d passed, %d failed\n", ok ? 1 : 0, ok ? 0 : 1);
  return ok ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4) return RunChild(argv[1], _wtoi(argv[2]), argv[3]);
  const int result = RunParent();
  return result;
}
