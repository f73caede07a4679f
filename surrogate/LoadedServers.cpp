#include "surrogate/LoadedServers.h"

#include <psapi.h>

#include <memory>
#include <new>

#include "com/ModulePath.h"
#include "com/ScopedModule.h"

namespace {

typedef HRESULT(STDAPICALLTYPE* CanUnloadNowFn)();

// Whether `path` lies in `folder` (a path without a separator at its end).
bool LiesIn(const wchar_t* path, const wchar_t* folder) {
  const int length = lstrlenW(folder);
  return length > 0 && lstrlenW(path) > length && path[length] == L'\\' &&
         CompareStringOrdinal(path, length, folder, length, TRUE) == CSTR_EQUAL;
}

bool IsSystemModule(const wchar_t* path) {
  wchar_t system[MAX_PATH] = {};
  wchar_t windows[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  GetSystemWindowsDirectoryW(windows, MAX_PATH);
  return LiesIn(path, system) || LiesIn(path, windows);
}

// Asks `module`, held by a reference of its own meanwhile so that nothing
// unloads it during the call; true when it is idle, is gone, or is no server.
// A module whose path cannot be read is asked all the same: it may be a
// server, and the system's own are found by their path only to skip them.
bool ModuleIdle(HMODULE module, HMODULE hosted) {
  HMODULE pinned = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(module), &pinned)) {
    return true;  // unloaded meanwhile
  }
  const ScopedModule held(pinned);
  if (pinned != hosted) {
    ModulePath path;
    if (SUCCEEDED(path.Read(pinned)) && IsSystemModule(path.Get())) return true;
  }
  const CanUnloadNowFn canUnloadNow = reinterpret_cast<CanUnloadNowFn>(
      reinterpret_cast<void*>(GetProcAddress(pinned, "DllCanUnloadNow")));
  return !canUnloadNow || canUnloadNow() == S_OK;
}

}  // namespace

bool EveryLoadedServerIdle(HMODULE hosted) {
  // Modules may load meanwhile: a list that did not fit is asked for again
  // with room for all of them; one that cannot be had counts as busy.
  DWORD room = 64;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::unique_ptr<HMODULE[]> modules(new (std::nothrow) HMODULE[room]);
    if (!modules) return false;
    DWORD needed = 0;
    const bool listed = EnumProcessModules(GetCurrentProcess(), modules.get(),
                                           room * sizeof(HMODULE), &needed) != FALSE;
    const DWORD count = needed / sizeof(HMODULE);
    bool idle = listed && count <= room;
    for (DWORD i = 0; idle && i < count; ++i) idle = ModuleIdle(modules[i], hosted);
    if (!listed) return false;
    if (count <= room) return idle;
    room = count + 16;
  }
  return false;
}
