/*
 * Measures the memory that one synchronous GetAllTypeNames takes when the simulator's own classes
 * answer it inside this process. A generated domain file goes into a temporary folder, environment
 * variables point the simulator at it, and two class objects are registered so that COM finds the
 * simulator here. Only then is the component created and initialised, and the counters are read on
 * both sides of the call. Every later step hangs on the same success flag, while the cleanup at
 * the end runs regardless of it.
 */
#include "bench/memory/SimulatorProbe.h"

#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <string>

#include "bench/common/Names.h"
#include "bench/memory/CountingAllocator.h"
#include "com/ComPtr.h"
#include "com/ScopedHandle.h"
#include "domain/Kelvane.h"
#include "simulator/ControllerObject.h"
#include "simulator/UrlBinder.h"
#include "tests/support/ProcessClassFactory.h"

namespace {

template <class T>
class Factory final : public ProcessClassFactory {
 public:
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** ppv) override {
    return T::CreateInstance(outer, iid, ppv);
  }
};

Factory<CTavControllerObject> g_controllers;
Factory<CTavUrlBinder> g_binders;

// Narrowing each character to char loses nothing, as the generated names hold only ASCII letters
// and digits. The results of CreateDirectoryW can be ignored: a folder that already exists is
// fine, and one that is really absent makes CreateFileW fail.
bool WriteDomain(const std::wstring& folder, size_t count) {
  CreateDirectoryW(folder.c_str(), nullptr);
  CreateDirectoryW((folder + L"\\bench").c_str(), nullptr);
  const bench::NameSet names(count);
  std::string text;
  for (size_t i = 0; i < names.Size(); ++i) {
    for (const wchar_t* c = names.Names()[i]; *c; ++c) text += static_cast<char>(*c);
    text += '\n';
  }
  ScopedHandle file(CreateFileW((folder + L"\\bench\\Big").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written,
                           nullptr) &&
         written == text.size();
}

PROCESS_MEMORY_COUNTERS OsCounters() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}

}  // namespace

bool MeasureSimulatorMemory(size_t names, FILE* out) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // The process id keeps runs at the same time out of each other's folder.
  const std::wstring folder = std::wstring(temp) + L"kelvane-bench-memory-" +
                              std::to_wstring(GetCurrentProcessId());
  if (!WriteDomain(folder, names)) return false;
  SetEnvironmentVariableW(L"TAVSIM_DATA", folder.c_str());
  SetEnvironmentVariableW(L"TAVSIM_STORAGE", (folder + L"-storage").c_str());
  DWORD controllers = 0, binders = 0;
  bool ok = SUCCEEDED(CoRegisterClassObject(CLSID_TavControllerObject, &g_controllers,
                                            CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &controllers)) &&
            SUCCEEDED(CoRegisterClassObject(CLSID_TavUrlBinder, &g_binders, CLSCTX_INPROC_SERVER,
                                            REGCLS_MULTIPLEUSE, &binders));
  {
    // This block ends before the classes are revoked and the files deleted, so the component and
    // the enumerator are released first.
    ComPtr<IKelvane> component;
    BSTR url = SysAllocString(L"/bench/CONFIG/Big");
    ok = ok && SUCCEEDED(CKelvane::CreateInstance(nullptr, IID_IKelvane, component.ReceiveVoid())) &&
         SUCCEEDED(component->Init(url));
    SysFreeString(url);
    const PROCESS_MEMORY_COUNTERS before = OsCounters();
    // Read after Init, so that creating the component stays out of the figures. With 1,000,000
    // bytes live here, a high point of 3,500,000 gives a peak of 2,500,000.
    const long long live = counting::LiveBytes();
    counting::ResetPeak();
    ComPtr<IEnumTypeNames> enumerator;
    TavInParams rip = {};
    rip.callType = Sync;
    TavRetrievalParams params = {};
    params.noOfElts = -2;
    // The call overwrites the -2 with the number of names, so a short list counts as failure too.
    ok = ok && component->GetAllTypeNames(&rip, &params, enumerator.Receive()) == S_OK &&
         params.noOfElts == static_cast<long>(names);
    const double peak = static_cast<double>(counting::PeakBytes() - live);
    // The enumerator is still held here, so its memory is included.
    const double kept = static_cast<double>(counting::LiveBytes() - live);
    const PROCESS_MEMORY_COUNTERS after = OsCounters();
    const std::string of = std::to_string(names) + " names from the simulator";
    std::fprintf(out, "GetAllTypeNames peak extra (counted)\t%.0f\t%s\n", peak, of.c_str());
    std::fprintf(out, "GetAllTypeNames kept (counted)\t%.0f\tthe enumerator, its names and the simulator's kept parse\n", kept);
    // The process's peak working set is a true high-water mark (PeakPagefileUsage is not under Wine,
    // which keeps it at the current value).
    std::fprintf(out, "GetAllTypeNames peak extra (process working set)\t%.0f\t%s\n",
                 static_cast<double>(after.PeakWorkingSetSize) -
                     static_cast<double>(before.WorkingSetSize),
                 "peak working set after, less the working set before");
  }
  // A cookie still 0 means that registration never succeeded.
  if (controllers) CoRevokeClassObject(controllers);
  if (binders) CoRevokeClassObject(binders);
  // From the inside out, since RemoveDirectoryW removes only empty folders.
  DeleteFileW((folder + L"\\bench\\Big").c_str());
  RemoveDirectoryW((folder + L"\\bench").c_str());
  RemoveDirectoryW(folder.c_str());
  return ok;
}
