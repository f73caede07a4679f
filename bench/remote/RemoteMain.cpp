// kelvane-bench-remote.exe: what reaching Kelvane across a boundary costs, on
// its three paths in one run: in process, from another apartment (an STA's
// object called from the MTA) and from another process (its surrogate). Per
// path: a bare marshaled call (Unsubscribe, which answers E_NOTIMPL without
// the controller), a synchronous GetNoOfTypes of an unchanged domain, and a
// GetAllTypeNames of 10,000 names drained with RemNext in batches of 4096,
// all through the registered DLLs and the simulator. Each request's round
// trips are counted (RoundTrips.h), not assumed. The goals are ratios of
// medians in this one run:
//   request across a path <= 1.1 x (that path's bare call + the request in process)
//   drain across a path   <= 1.5 x (the drain in process + its round trips as bare calls)
//   drain, other process / in process <= 2.0; other apartment / in process <= 1.5
//   GetNoOfTypes, other process / its bare call <= 1.5
// Built for x86_64 (bin/x64/), it is a 64-bit client, whose one path is the
// other process; every path also gets its request and drain as ratios to
// its own bare call.
//   kelvane-bench-remote.exe [--quick]
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/Harness.h"
#include "bench/common/Names.h"
#include "bench/remote/RoundTrips.h"
#include "com/ComApartment.h"
#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "com/ScopedHandle.h"
#include "com/ScopedRegKey.h"
#include "kelvane.h"

namespace {

constexpr size_t kNames = 10000;
constexpr ULONG kBatch = 4096;
constexpr int kCallsPerRun = 50;  // the bare calls and the counts are timed in runs of these

bool g_fault = false;
void Fault(const char* what) {
  std::fprintf(stderr, "kelvane-bench-remote: %s\n", what);
  g_fault = true;
}

// The simulator's data for the run: controller "bench", domain "Big" with
// the bench's 10,000 names, one per line, in a folder of its own.
bool WriteData(std::wstring* folder) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  *folder = std::wstring(temp) + L"kelvane-bench-remote";
  CreateDirectoryW(folder->c_str(), nullptr);
  CreateDirectoryW((*folder + L"\\bench").c_str(), nullptr);
  bench::NameSet names(kNames);
  std::string text;
  for (size_t i = 0; i < names.Size(); ++i) {
    for (const wchar_t* c = names.Names()[i]; *c; ++c) text += static_cast<char>(*c);
    text += '\n';
  }
  ScopedHandle file(CreateFileW((*folder + L"\\bench\\Big").c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (!file || !WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size()) {
    return false;
  }
  // An unchanged domain is one not written lately: the simulator trusts a
  // file's size and time alone only when that time lies a few seconds back,
  // and compares its bytes before.
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER time = {{now.dwLowDateTime, now.dwHighDateTime}};
  time.QuadPart -= 36000000000ull;  // an hour
  const FILETIME old = {time.LowPart, time.HighPart};
  return SetFileTime(file.Get(), nullptr, nullptr, &old) != 0;
}

ComPtr<IKelvane> Initialised(ComPtr<IKelvane> kelvane) {
  ScopedBstr url;
  url.Assign(L"/bench/CONFIG/Big");
  if (!kelvane || FAILED(kelvane->Init(url.Get()))) {
    Fault("Init failed");
    return ComPtr<IKelvane>();
  }
  return kelvane;
}

// An STA thread that makes the object and serves calls into it until the
// run ends.
class StaOwner {
 public:
  StaOwner() : m_ready(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
               m_quit(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    m_thread.Reset(CreateThread(nullptr, 0, &Main, this, 0, nullptr));
    WaitForSingleObject(m_ready.Get(), 30000);
  }
  ~StaOwner() {
    SetEvent(m_quit.Get());
    WaitForSingleObject(m_thread.Get(), 30000);
  }
  ComPtr<IKelvane> Take() {
    ComPtr<IKelvane> kelvane;
    if (m_stream) CoGetInterfaceAndReleaseStream(m_stream.Detach(), IID_IKelvane, kelvane.ReceiveVoid());
    return kelvane;
  }

 private:
  static DWORD WINAPI Main(void* p) {
    StaOwner* self = static_cast<StaOwner*>(p);
    ComApartment sta(COINIT_APARTMENTTHREADED);
    {
      ComPtr<IKelvane> kelvane;
      CoCreateInstance(CLSID_Kelvane, nullptr, CLSCTX_INPROC_SERVER, IID_IKelvane, kelvane.ReceiveVoid());
      if (kelvane) CoMarshalInterThreadInterfaceInStream(IID_IKelvane, kelvane.Get(), self->m_stream.Receive());
      SetEvent(self->m_ready.Get());
      DWORD index = 0;
      HANDLE quit = self->m_quit.Get();
      CoWaitForMultipleHandles(0, INFINITE, 1, &quit, &index);
    }
    return 0;
  }

  ScopedHandle m_ready, m_quit, m_thread;
  ComPtr<IStream> m_stream;
};

struct Path {
  const char* name;
  ComPtr<IKelvane> kelvane;
  ComPtr<ITavSubscribe> subscribe;
};

bench::Side Bare(Path& path) {
  return {nullptr, [&path] {
            for (int i = 0; i < kCallsPerRun; ++i) {
              if (path.subscribe->Unsubscribe(nullptr, 0) != E_NOTIMPL) Fault("Unsubscribe");
            }
          },
          nullptr};
}

bench::Side Count(Path& path) {
  return {nullptr, [&path] {
            for (int i = 0; i < kCallsPerRun; ++i) {
              long count = 0;
              if (path.kelvane->GetNoOfTypes(nullptr, &count) != S_OK || count != kNames) Fault("count");
            }
          },
          nullptr};
}

void DrainOnce(Path& path) {
            TavRetrievalParams retrieval = {};
            retrieval.noOfElts = -2;
            ComPtr<IEnumTypeNames> names;
            if (path.kelvane->GetAllTypeNames(nullptr, &retrieval, names.Receive()) != S_OK) {
              Fault("GetAllTypeNames");
              return;
            }
            size_t total = 0;
            BSTR batch[kBatch];
            for (;;) {
              ULONG fetched = 0;
              const HRESULT hr = names->RemNext(kBatch, batch, &fetched);
              for (ULONG i = 0; i < fetched; ++i) ScopedBstr owned(batch[i]);
              total += fetched;
              if (hr != S_OK) break;
            }
            if (total != kNames) Fault("the drain lost names");
}

bench::Side Drain(Path& path) { return {nullptr, [&path] { DrainOnce(path); }, nullptr}; }

// What one request of each kind makes: its round trips, counted.
struct Trips {
  LONG count = 0;
  LONG drain = 0;
};

Trips CountTrips(Path& path) {
  Trips trips;
  LONG before = bench::RoundTrips();
  long count = 0;
  if (path.kelvane->GetNoOfTypes(nullptr, &count) != S_OK) Fault("count");
  trips.count = bench::RoundTrips() - before;
  before = bench::RoundTrips();
  DrainOnce(path);
  trips.drain = bench::RoundTrips() - before;
  return trips;
}

void Print(const char* what, const std::vector<bench::Stats>& stats, const std::vector<Path>& paths,
           double perRun) {
  for (size_t i = 0; i < stats.size(); ++i) {
    std::printf("%-14s %-18s %12.2f us  (spread %.2f, %zu runs)\n", what, paths[i].name,
                stats[i].median / perRun / 1000.0, stats[i].Spread(), stats[i].repetitions);
  }
}

// The user's own DataFolder setting of the simulator, which the simulator
// in the surrogate reads (it reads no client's variables), set to the
// bench's data for the run and then put back as it was.
class UsersDataFolder {
 public:
  explicit UsersDataFolder(const std::wstring& folder) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Kelvane\\Simulator", 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, m_key.Receive(), nullptr) != ERROR_SUCCESS) {
      return;
    }
    DWORD size = 0;
    if (RegQueryValueExW(m_key.Get(), kValue, nullptr, &m_type, nullptr, &size) == ERROR_SUCCESS) {
      m_old.resize(size);
      m_had = RegQueryValueExW(m_key.Get(), kValue, nullptr, &m_type, m_old.data(), &size) == ERROR_SUCCESS;
      m_old.resize(size);
    }
    m_set = RegSetValueExW(m_key.Get(), kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                           static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  ~UsersDataFolder() {
    if (!m_key) return;
    if (m_had) {
      RegSetValueExW(m_key.Get(), kValue, 0, m_type, m_old.data(), static_cast<DWORD>(m_old.size()));
    } else {
      RegDeleteValueW(m_key.Get(), kValue);
    }
  }
  UsersDataFolder(const UsersDataFolder&) = delete;
  UsersDataFolder& operator=(const UsersDataFolder&) = delete;
  bool Set() const { return m_set; }

 private:
  static constexpr const wchar_t* kValue = L"DataFolder";
  ScopedRegKey m_key;
  DWORD m_type = REG_NONE;
  std::vector<BYTE> m_old;
  bool m_had = false;
  bool m_set = false;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool quick = argc > 1 && std::wcscmp(argv[1], L"--quick") == 0;
  const bench::Plan plan = quick ? bench::Plan{1, 3} : bench::Plan{3, 21};
  std::wstring data;
  if (!WriteData(&data)) {
    Fault("cannot write the simulator's data");
    return 1;
  }
  // Read whenever a controller opens: here the variable, in the surrogate
  // the user's setting.
  SetEnvironmentVariableW(L"TAVSIM_DATA", data.c_str());
  const UsersDataFolder setting(data);
  if (!setting.Set()) Fault("cannot set the user's DataFolder setting for the surrogate");
  ComApartment mta(COINIT_MULTITHREADED);
  if (!bench::CountRoundTrips()) Fault("cannot count round trips: no channel hook");
  ComPtr<IKelvane> made;
#ifdef _WIN64
  // A 64-bit process cannot load the DLL: its one path is the surrogate.
  std::vector<Path> paths(1);
  paths[0].name = "64-bit client";
#else
  StaOwner sta;
  std::vector<Path> paths(3);
  paths[0].name = "in process";
  paths[1].name = "other apartment";
  paths[2].name = "other process";
  CoCreateInstance(CLSID_Kelvane, nullptr, CLSCTX_INPROC_SERVER, IID_IKelvane, made.ReceiveVoid());
  paths[0].kelvane = Initialised(made);
  paths[1].kelvane = Initialised(sta.Take());
  made.Reset();
#endif
  CoCreateInstance(CLSID_Kelvane, nullptr, CLSCTX_LOCAL_SERVER, IID_IKelvane, made.ReceiveVoid());
  paths.back().kelvane = Initialised(made);
  for (Path& path : paths) {
    if (!path.kelvane || FAILED(path.kelvane.As(IID_ITavSubscribe, &path.subscribe))) {
      Fault("a path could not be set up");
      return 1;
    }
  }

  std::vector<Trips> trips;
  std::vector<bench::Side> bareSides, countSides, drainSides;
  for (Path& path : paths) {
    trips.push_back(CountTrips(path));
    bareSides.push_back(Bare(path));
    countSides.push_back(Count(path));
    drainSides.push_back(Drain(path));
  }
  const std::vector<bench::Stats> bare = bench::MeasureSideBySide(bareSides, plan);
  const std::vector<bench::Stats> count = bench::MeasureSideBySide(countSides, plan);
  const std::vector<bench::Stats> drain = bench::MeasureSideBySide(drainSides, plan);

  std::printf("Kelvane from a %d-bit client (median per call; the drain per GetAllTypeNames of %zu names)\n",
              static_cast<int>(sizeof(void*) * 8), kNames);
  Print("bare call", bare, paths, kCallsPerRun);
  Print("GetNoOfTypes", count, paths, kCallsPerRun);
  Print("drain", drain, paths, 1);
  std::printf("\nround trips counted per request (GetAllTypeNames + drain in batches of %lu + release)\n",
              static_cast<unsigned long>(kBatch));
  for (size_t i = 0; i < paths.size(); ++i) {
    std::printf("%-18s GetNoOfTypes %ld   drain %ld\n", paths[i].name, static_cast<long>(trips[i].count),
                static_cast<long>(trips[i].drain));
  }
  std::printf("\nratio to the same path's bare call (request: its round trips; drain: its round trips)\n");
  for (size_t i = 0; i < paths.size(); ++i) {
    if (std::strcmp(paths[i].name, "in process") == 0) continue;
    const double bareCall = bare[i].median / kCallsPerRun;
    std::printf("%-18s GetNoOfTypes %.2f (goal <= 1.50)   drain %.2f\n", paths[i].name,
                count[i].median / bare[i].median,
                drain[i].median / (trips[i].drain * bareCall));
  }
  if (paths.size() == 1) return g_fault ? 1 : 0;
  std::printf("\nin process: GetNoOfTypes of an unchanged domain %.3f ms (goal <= 0.150)\n",
              count[0].median / kCallsPerRun / 1e6);
  std::printf("drain / the drain in process: other apartment %.2f (goal <= 1.50), other process %.2f (goal <= 2.00)\n",
              drain[1].median / drain[0].median, drain[2].median / drain[0].median);
  std::printf("\nratio against the goal's budget (goal: request <= 1.10, drain <= 1.50)\n");
  for (size_t i = 1; i < paths.size(); ++i) {
    const double bareCall = bare[i].median / kCallsPerRun;
    const double request = (count[i].median / kCallsPerRun) / (bareCall + count[0].median / kCallsPerRun);
    const double drained = drain[i].median / (drain[0].median + trips[i].drain * bareCall);
    std::printf("%-18s GetNoOfTypes %.2f%s   drain %.2f%s\n", paths[i].name, request,
                request > 1.1 ? " (missed)" : "", drained, drained > 1.5 ? " (missed)" : "");
  }
  return g_fault ? 1 : 0;
}
