// The component against the simulator as it ships (tavsim.dll, loaded and
// its class objects registered for this process): hostile domain files
// (empty, binary, very large, one huge line, a file that vanishes, a folder,
// a missing one), SaveAs names that try to leave the controller's storage,
// and shutting down with asynchronous requests still queued. The
// simulator's own tests cover its parsing and path checks one by one; here
// they meet the component end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "com/ComApartment.h"
#include "com/ScopedHandle.h"
#include "tests/reliability/Random.h"
#include "tests/reliability/Reliability.h"
#include "tests/reliability/TraceGrammar.h"
#include "tests/support/DebugOutputCapture.h"
#include "tests/support/FakeCallback.h"
#include "tests/support/Figures.h"
#include "tests/support/ImportPatch.h"
#include "tests/support/WinePath.h"

namespace rel {
namespace {

namespace fs = std::filesystem;

typedef HRESULT(STDAPICALLTYPE* GetClassObjectFn)(REFCLSID, REFIID, void**);
typedef HRESULT(STDAPICALLTYPE* CanUnloadNowFn)();

// tavsim.dll loaded into this process, its two class objects registered so
// that the component's CoCreateInstance finds them.
class LoadedSimulator {
 public:
  LoadedSimulator() {
    module_ = LoadLibraryW(WindowsSeparators(KELVANE_TAVSIM_DLL).c_str());
    if (!module_) return;
    // The simulator's strings cross into the component and back (answers,
    // error texts): the DLL counts them through this program's seam too.
    // Taken through this program's own import slots, these are the seam's.
    using seam::PatchImport;
    int patched = 0;
    patched += PatchImport(module_, "oleaut32.dll", "SysAllocString",
                           reinterpret_cast<void*>(&SysAllocString));
    patched += PatchImport(module_, "oleaut32.dll", "SysAllocStringLen",
                           reinterpret_cast<void*>(&SysAllocStringLen));
    patched += PatchImport(module_, "oleaut32.dll", "SysFreeString",
                           reinterpret_cast<void*>(&SysFreeString));
    patched += PatchImport(module_, "oleaut32.dll", "VariantClear",
                           reinterpret_cast<void*>(&VariantClear));
    if (patched < 3) return;
    auto get = reinterpret_cast<GetClassObjectFn>(
        reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
    canUnload_ = reinterpret_cast<CanUnloadNowFn>(
        reinterpret_cast<void*>(GetProcAddress(module_, "DllCanUnloadNow")));
    const CLSID* classes[] = {&CLSID_TavControllerObject, &CLSID_TavUrlBinder};
    for (int i = 0; i < 2; ++i) {
      if (!get || FAILED(get(*classes[i], IID_IClassFactory, factories_[i].ReceiveVoid()))) return;
      if (FAILED(CoRegisterClassObject(*classes[i], factories_[i].Get(), CLSCTX_INPROC_SERVER,
                                       REGCLS_MULTIPLEUSE, &cookies_[i])))
        return;
    }
    ready_ = canUnload_ != nullptr;
  }
  ~LoadedSimulator() {
    for (DWORD cookie : cookies_)
      if (cookie) CoRevokeClassObject(cookie);
    for (ComPtr<IClassFactory>& f : factories_) f.Reset();
    // COM's rule: a module is freed only once it says it may be.
    if (module_ && canUnload_ && canUnload_() == S_OK) FreeLibrary(module_);
  }
  bool Ready() const { return ready_; }
  // The simulator's DllCanUnloadNow with its class objects revoked.
  HRESULT CanUnloadAfterRevoking() {
    for (DWORD& cookie : cookies_) {
      if (cookie) CoRevokeClassObject(cookie);
      cookie = 0;
    }
    for (ComPtr<IClassFactory>& f : factories_) f.Reset();
    return canUnload_ ? canUnload_() : E_FAIL;
  }

 private:
  HMODULE module_ = nullptr;
  CanUnloadNowFn canUnload_ = nullptr;
  ComPtr<IClassFactory> factories_[2];
  DWORD cookies_[2] = {0, 0};
  bool ready_ = false;
};

class SimulatorHostileTest : public testing::Test {
 protected:
  void SetUp() override {
    com_.emplace(COINIT_APARTMENTTHREADED);
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    static int counter = 0;
    temp_ = temp;
    root_ = temp_ + L"kelvane-reliability-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    fs::remove_all(root_);
    fs::create_directories(root_ + L"\\data\\plant");
    storage_ = root_ + L"\\storage";
    SetEnvironmentVariableW(L"TAVSIM_DATA", (root_ + L"\\data").c_str());
    SetEnvironmentVariableW(L"TAVSIM_STORAGE", storage_.c_str());
    simulator_.reset(new LoadedSimulator);
    ASSERT_TRUE(simulator_->Ready()) << "tavsim.dll could not be loaded";
  }
  void TearDown() override {
    EXPECT_EQ(S_OK, simulator_->CanUnloadAfterRevoking()) << "the simulator still holds something";
    simulator_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    SetEnvironmentVariableW(L"TAVSIM_DATA", nullptr);
    SetEnvironmentVariableW(L"TAVSIM_STORAGE", nullptr);
    com_.reset();
  }

  void WriteDomain(const std::wstring& name, const std::string& bytes) {
    FILE* file = _wfopen((root_ + L"\\data\\plant\\" + name).c_str(), L"wb");
    ASSERT_NE(nullptr, file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  ComPtr<IKelvane> Connected(const std::wstring& domain, HRESULT expected = S_OK) {
    ComPtr<IKelvane> kelvane = NewKelvane();
    ScopedBstr url = MakeBstr(L"/plant/CONFIG/" + domain);
    EXPECT_EQ(expected, kelvane->Init(url.Get())) << std::string(domain.begin(), domain.end());
    return kelvane;
  }
  // Every file and folder below the test's root, relative to it.
  std::vector<std::wstring> Listing() const {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      names.push_back(fs::relative(entry.path(), root_).wstring());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::optional<ComApartment> com_;
  std::wstring temp_, root_, storage_;
  std::unique_ptr<LoadedSimulator> simulator_;
};

// Both requests over one domain: the names and the count agree, or both fail
// with the same status and the simulator's text at the head of the trace.
struct Read {
  HRESULT names, count;
  Names list;
  long number;
  Trace namesTrace, countTrace;
};
Read ReadDomain(IKelvane* kelvane) {
  Read r;
  TavRetrievalParams ret = {};
  ret.noOfElts = -2;
  ComPtr<IEnumTypeNames> e;
  r.names = kelvane->GetAllTypeNames(nullptr, &ret, e.Receive());
  if (e) r.list = NextAll(e.Get(), 4096).names;
  r.namesTrace = ReadTrace(kelvane);
  r.number = -1;
  r.count = kelvane->GetNoOfTypes(nullptr, &r.number);
  r.countTrace = ReadTrace(kelvane);
  return r;
}

std::wstring HeadBefore(const Trace& trace, const std::wstring& entry) {
  if (!trace || trace->size() < entry.size() ||
      trace->compare(trace->size() - entry.size(), entry.size(), entry) != 0)
    return L"<no such trace>";
  return trace->substr(0, trace->size() - entry.size());
}

TEST_F(SimulatorHostileTest, HostileDomainFiles) {
  struct Shipped {
    std::wstring name;
    std::string bytes;
    size_t names;  // expected when it reads
  };
  std::vector<Shipped> readable = {
      {L"Empty", "", 0},
      {L"BomOnly", "\xEF\xBB\xBF", 0},
      {L"Blank", "\r\n\n\r\n", 0},
      {L"HugeLine", std::string(100000, 'x') + "\n", 1},
  };
  std::string large;
  large.reserve(9000000);
  char line[16];
  for (int i = 0; i < 1000000; ++i) {
    std::snprintf(line, sizeof line, "T%06d\r\n", i);
    large += line;
  }
  readable.push_back({L"Large", large, 1000000});
  for (const Shipped& s : readable) WriteDomain(s.name, s.bytes);

  for (const Shipped& s : readable) {
    SCOPED_TRACE(std::string(s.name.begin(), s.name.end()));
    ComPtr<IKelvane> kelvane = Connected(s.name);
    const Read r = ReadDomain(kelvane.Get());
    EXPECT_EQ(S_OK, r.names);
    EXPECT_EQ(S_OK, r.count);
    EXPECT_EQ(s.names, r.list.size());
    EXPECT_EQ(static_cast<long>(s.names), r.number);
    if (s.name == L"Large" || s.name == L"HugeLine") {
      ASSERT_FALSE(r.list.empty());
    }
    if (s.name == L"Large") {
      EXPECT_EQ(L"T000000", r.list.front());
      EXPECT_EQ(L"T999999", r.list.back());
    }
    if (s.name == L"HugeLine") {
      EXPECT_EQ(std::wstring(100000, L'x'), r.list.front());
    }
    EXPECT_EQ(Trace(), r.countTrace);
  }

  // Random bytes: whatever a file holds, both requests agree and every
  // name is one a list can carry.
  Random random(1009);
  const int kBinaries = 40;
  int readOk = 0;
  for (int i = 0; i < kBinaries; ++i) {
    std::string bytes(1 + random.Below(4096), '\0');
    for (char& b : bytes) b = static_cast<char>(random.Percent(70) ? random.Bits() : "ab\n\r\t"[random.Below(5)]);
    const std::wstring name = L"Bin" + std::to_wstring(i);
    WriteDomain(name, bytes);
    ComPtr<IKelvane> kelvane = Connected(name);
    const Read r = ReadDomain(kelvane.Get());
    if (r.names == S_OK) {
      ++readOk;
      EXPECT_EQ(S_OK, r.count) << "random start " << random.Start() << ", file " << i;
      EXPECT_EQ(static_cast<long>(r.list.size()), r.number);
      for (const std::wstring& n : r.list) {
        EXPECT_EQ(std::wstring::npos, n.find_first_of(L"\t\r\n"));
      }
    } else {
      EXPECT_TRUE(FAILED(r.names));
      EXPECT_EQ(r.names, r.count) << "random start " << random.Start() << ", file " << i;
      const std::wstring head = HeadBefore(r.namesTrace, L"KelvaneImpl[270]; ");
      EXPECT_NE(L"<no such trace>", head);
      EXPECT_FALSE(head.empty()) << "the simulator says why";
      EXPECT_EQ(head, HeadBefore(r.countTrace, L"KelvaneImpl[350]; "));
    }
  }
  EXPECT_LT(readOk, kBinaries) << "random bytes that all read: the mix is too tame";

  // A file that goes after the binding, a folder, and no file at all.
  WriteDomain(L"Vanishing", "A\n");
  ComPtr<IKelvane> kelvane = Connected(L"Vanishing");
  fs::remove(root_ + L"\\data\\plant\\Vanishing");
  const Read gone = ReadDomain(kelvane.Get());
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), gone.names);
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), gone.count);
  EXPECT_NE(L"<no such trace>", HeadBefore(gone.countTrace, L"KelvaneImpl[350]; "));
  kelvane.Reset();
  fs::create_directories(root_ + L"\\data\\plant\\Folder");
  for (const wchar_t* missing : {L"Folder", L"Nosuch"}) {
    ComPtr<IKelvane> refused = Connected(missing, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Trace(L"Couldn't create controller connection:KelvaneImpl[104]; "),
              ReadTrace(refused.Get()));
    EXPECT_EQ(E_ABORT, refused->Reset(nullptr));
  }
  figures::Add("hostile inputs", "simulator domain files", static_cast<long>(readable.size()) +
                                                                 kBinaries + 3);
}

TEST_F(SimulatorHostileTest, SaveAsNamesThatTryToLeaveTheStorage) {
  WriteDomain(L"Axes", "A\nB\n");
  ComPtr<IKelvane> kelvane = Connected(L"Axes");
  const std::wstring marker = L"kelvane-evil-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring folder = storage_ + L"\\plant";
  struct Name {
    std::wstring name;
    HRESULT expected;  // S_OK: written, as this name, inside the storage folder
  };
  const HRESULT kRefusedBySimulator = HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
  const std::vector<Name> names = {
      // The component refuses these itself and sends nothing.
      {L"", E_INVALIDARG},
      {L"a\"b", E_INVALIDARG},
      {L"tab\there", E_INVALIDARG},
      {L"line\nbreak", E_INVALIDARG},
      {std::wstring(479, L'n'), E_INVALIDARG},
      // The simulator refuses these and writes nothing anywhere.
      {L"C:\\" + marker, kRefusedBySimulator},
      {L"Z:\\" + marker, kRefusedBySimulator},
      {L"\\" + marker, kRefusedBySimulator},
      {L"/" + marker, kRefusedBySimulator},
      {L"\\\\server\\share\\" + marker, kRefusedBySimulator},
      {L"\\\\?\\Z:\\" + marker, kRefusedBySimulator},
      {L"..\\..\\" + marker, kRefusedBySimulator},
      {L"../../" + marker, kRefusedBySimulator},
      {L"..\\..\\..\\" + marker, kRefusedBySimulator},
      {L"..", kRefusedBySimulator},
      {L"sub\\" + marker, kRefusedBySimulator},
      {L"NUL", kRefusedBySimulator},
      {L"con.txt", kRefusedBySimulator},
      {L"COM1", kRefusedBySimulator},
      {L"LPT9.log", kRefusedBySimulator},
      {L"COM0", kRefusedBySimulator},
      {L"lpt0.log", kRefusedBySimulator},
      {L"COM\u00b2.txt", kRefusedBySimulator},
      {L"LPT\u00b3", kRefusedBySimulator},
      {L"a*b", kRefusedBySimulator},
      {L"a?b", kRefusedBySimulator},
      {L"a<b", kRefusedBySimulator},
      {L"a|b", kRefusedBySimulator},
      {marker + L".", kRefusedBySimulator},
      {marker + L" ", kRefusedBySimulator},
      {marker + L":stream", kRefusedBySimulator},
      // Short names and the simulator's temporary files: a tilde may reach another file.
      {L"KELVAN~1", kRefusedBySimulator},
      {marker + L"~1.cfg", kRefusedBySimulator},
      {L"~tavsim-1-1.tmp", kRefusedBySimulator},
      // Plain names are written where they belong.
      {L"ok.cfg", S_OK},
      {L"caf\u00e9.cfg", S_OK},
      {L" leading", S_OK},
      {L"COM10", S_OK},
      {std::wstring(255, L'n'), S_OK},
  };
  DebugOutputCapture debugger;
  for (const Name& n : names) {
    SCOPED_TRACE(testing::Message() << "name of " << n.name.size() << " characters");
    const std::vector<std::wstring> before = Listing();
    ScopedBstr file = MakeBstr(n.name);
    const size_t pieces = debugger.Pieces().size();
    EXPECT_EQ(n.expected, kelvane->SaveAs(nullptr, file.Get()));
    const std::vector<std::wstring> after = Listing();
    if (n.expected == S_OK) {
      std::vector<std::wstring> expected = before;
      if (std::find(expected.begin(), expected.end(), L"storage") == expected.end()) {
        expected.push_back(L"storage");
        expected.push_back(L"storage\\plant");
      }
      expected.push_back(L"storage\\plant\\" + n.name);
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(expected, after);
      fs::remove(folder + L"\\" + n.name);
    } else {
      EXPECT_EQ(before, after) << "nothing written inside the test's folders";
      // The simulator's refusal is a failed send: the component says so to
      // the debugger, in its five pieces.
      EXPECT_EQ(pieces + (n.expected == kRefusedBySimulator ? 5 : 0), debugger.Pieces().size());
    }
  }
  // Nothing escaped either: no file of the marker's name beside or above.
  for (const std::wstring& place : {root_, temp_, std::wstring(L"Z:\\"), std::wstring(L"C:\\"),
                                    storage_, root_ + L"\\data"}) {
    EXPECT_FALSE(fs::exists(place + L"\\" + marker)) << std::string(place.begin(), place.end());
  }
  EXPECT_EQ(Trace(), ReadTrace(kelvane.Get())) << "SaveAs never writes the trace";
  figures::Add("hostile inputs", "SaveAs names against the simulator", static_cast<long>(names.size()));
}

TEST_F(SimulatorHostileTest, FolderSettingsThatWouldWriteTheDataFolder) {
  WriteDomain(L"Axes", "A\nB\n");
  const std::wstring data = root_ + L"\\data";
  std::wstring slashes = data;
  std::replace(slashes.begin(), slashes.end(), L'\\', L'/');
  std::wstring upper = data;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  const std::vector<std::wstring> storages = {
      data, data + L"\\", slashes, upper, root_ + L"\\data\\.\\..\\data", L"\\\\?\\" + data,
      data + L"\\plant", root_, L"\\", L"C:\\"};
  const std::vector<std::wstring> before = Listing();
  for (const std::wstring& storage : storages) {
    SCOPED_TRACE(std::string(storage.begin(), storage.end()));
    SetEnvironmentVariableW(L"TAVSIM_STORAGE", storage.c_str());
    ComPtr<IKelvane> kelvane = Connected(L"Axes", HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME));
    EXPECT_EQ(Trace(L"Failed initializing OB:KelvaneImpl[76]; "), ReadTrace(kelvane.Get()));
    // Nothing is connected, so nothing can be saved or reset.
    ScopedBstr file = MakeBstr(L"Axes");
    EXPECT_EQ(E_ABORT, kelvane->SaveAs(nullptr, file.Get()));
    EXPECT_EQ(E_ABORT, kelvane->Reset(nullptr));
    EXPECT_EQ(before, Listing()) << "nothing written anywhere";
  }
  SetEnvironmentVariableW(L"TAVSIM_STORAGE", storage_.c_str());
  figures::Add("hostile inputs", "storage settings that reach the data folder",
               static_cast<long>(storages.size()));
}

class SimulatorShutdownTest : public SimulatorHostileTest {
 protected:
  // Sends `count` asynchronous requests of every kind.
  void Queue(IKelvane* kelvane, FakeCallback& callback, int count) {
    ScopedBstr file = MakeBstr(L"queued.cfg");
    for (int i = 0; i < count; ++i) {
      TavInParams rip = callback.Request(Async, static_cast<unsigned long>(i));
      TavRetrievalParams ret = {};
      ret.noOfElts = -2;
      ComPtr<IEnumTypeNames> e;
      long n = -1;
      HRESULT hr;
      switch (i % 4) {
        case 0: hr = kelvane->GetAllTypeNames(&rip, &ret, e.Receive()); break;
        case 1: hr = kelvane->GetNoOfTypes(&rip, &n); break;
        case 2: hr = kelvane->Reset(&rip); break;
        default: hr = kelvane->SaveAs(&rip, file.Get()); break;
      }
      ASSERT_EQ(S_OK, hr) << "request " << i;
      ASSERT_FALSE(e);
      ASSERT_EQ(-1, n);
    }
  }
  // Every request delivered once, with its own outcome; the packed answers
  // unpack on a component of their own.
  void ExpectDelivered(FakeCallback& callback, int count) {
    const std::vector<CallbackResult> d = callback.Results();
    ASSERT_EQ(static_cast<size_t>(count), d.size());
    std::vector<int> seen(static_cast<size_t>(count), 0);
    ComPtr<IKelvane> unpacker = Connected(L"Axes");
    for (const auto& one : d) {
      ASSERT_LT(one.userDef, static_cast<unsigned long>(count));
      ++seen[one.userDef];
      EXPECT_EQ(S_OK, one.status) << "request " << one.userDef;
      EXPECT_NE(GetCurrentThreadId(), one.thread) << "delivered by the simulator's worker";
      ScopedBstr packed = MakeBstr(one.text);
      if (one.userDef % 4 == 0) {
        TavRetrievalParams ret = {};
        ComPtr<IEnumTypeNames> e;
        EXPECT_EQ(S_OK, unpacker->UnpackTypeNames(LentBstr(packed.Get()), &ret, e.Receive()));
        EXPECT_EQ(2, ret.noOfElts);
      } else if (one.userDef % 4 == 1) {
        long n = 0;
        EXPECT_EQ(S_OK, unpacker->UnpackNoOfTypes(LentBstr(packed.Get()), &n));
        EXPECT_EQ(2, n);
      }
    }
    for (int s : seen) EXPECT_EQ(1, s);
  }
};

TEST_F(SimulatorShutdownTest, ReleasingTheComponentWithRequestsQueued) {
  WriteDomain(L"Axes", "A\nB\n");
  // Agile, so that the simulator calls it on its worker also from this STA.
  FakeCallback callback(FakeMarshaling::kAgile);
  const int kQueued = 400;
  {
    ComPtr<IKelvane> kelvane = Connected(L"Axes");
    Queue(kelvane.Get(), callback, kQueued);
  }  // the component's last reference: it releases the simulator's objects
  // Every accepted request was delivered before that release returned.
  EXPECT_EQ(kQueued, callback.Calls());
  EXPECT_EQ(1, callback.Refs()) << "the simulator gave back every reference it took";
  ExpectDelivered(callback, kQueued);
  EXPECT_EQ(kQueued, callback.Calls()) << "none came later";
  figures::Add("asynchronous requests queued at shutdown", "released by the client", kQueued);
}

TEST_F(SimulatorShutdownTest, ReleasingTheComponentFromInsideACallback) {
  WriteDomain(L"Axes", "A\nB\n");
  // Agile, so that the simulator calls it on its worker also from this STA.
  FakeCallback callback(FakeMarshaling::kAgile);
  const int kQueued = 200;
  ScopedHandle allDeliveredEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ScopedHandle allQueuedEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  HANDLE allDelivered = allDeliveredEvent.Get();
  HANDLE allQueued = allQueuedEvent.Get();
  ComPtr<IKelvane> kelvane = Connected(L"Axes");
  IKelvane* last = nullptr;
  volatile LONG first = 1;
  callback.hook = [&] {
    // The first delivery waits until everything is queued, then drops the
    // client's last reference, on the simulator's worker.
    if (InterlockedExchange(&first, 0) == 1) {
      WaitForSingleObject(allQueued, INFINITE);
      last->Release();
    }
    if (callback.Calls() == kQueued) SetEvent(allDelivered);
  };
  Queue(kelvane.Get(), callback, kQueued);
  last = kelvane.Detach();
  SetEvent(allQueued);
  // No timeout: a hang here is the fault this test looks for, and the test
  // runner's own limit reports it.
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(allDelivered, INFINITE));
  // The last delivery set the event from inside its OnResult: the worker is
  // still in that call, and gives its reference back only when it returns.
  // The hook may go only then, and the count is told only then.
  for (int waited = 0; callback.Refs() != 1 && waited < 10000; ++waited) Sleep(1);
  callback.hook = nullptr;
  ExpectDelivered(callback, kQueued);
  EXPECT_EQ(1, callback.Refs()) << "the simulator gave back every reference it took";
  figures::Add("asynchronous requests queued at shutdown", "released inside a callback", kQueued);
}

}  // namespace
}  // namespace rel
