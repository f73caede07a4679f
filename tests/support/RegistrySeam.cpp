/*
 * Replaces the import slot of RegOpenKeyExW with a function that refuses chosen paths and forwards
 * the others. The guard hands its settings over in process-wide atomics, so only one guard may
 * live at a time.
 */
#include "tests/support/RegistrySeam.h"

#include <atomic>
#include <cwchar>

namespace seam {
namespace {

std::atomic<const wchar_t*> g_pathEnd{nullptr};
std::atomic<LONG> g_error{ERROR_SUCCESS};
std::atomic<long> g_refused{0};

typedef LONG(WINAPI* OpenKeyFn)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);

bool EndsWith(const wchar_t* path, const wchar_t* end) {
  const size_t length = std::wcslen(path), endLength = std::wcslen(end);
  return length >= endLength && _wcsicmp(path + length - endLength, end) == 0;
}

LONG WINAPI SeamRegOpenKeyExW(HKEY root, LPCWSTR path, DWORD options, REGSAM access,
                              PHKEY result) {
  // Looked up at run time, because a call through the import slot would come straight back here.
  static OpenKeyFn real = reinterpret_cast<OpenKeyFn>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"advapi32.dll"), "RegOpenKeyExW")));
  const wchar_t* end = g_pathEnd.load();
  if (end && path && EndsWith(path, end)) {
    g_refused.fetch_add(1);
    return g_error.load();
  }
  return real(root, path, options, access, result);
}

}  // namespace

RegistryOpenFailure::RegistryOpenFailure(const wchar_t* pathEnd, LONG error) {
  // The path end goes in last because it switches refusal on: a thread that sees it also sees the
  // new error. Only the pointer is kept, so the text must outlive the guard.
  g_refused.store(0);
  g_error.store(error);
  g_pathEnd.store(pathEnd);
}

RegistryOpenFailure::~RegistryOpenFailure() { g_pathEnd.store(nullptr); }

long RegistryOpenFailure::Refused() const { return g_refused.load(); }

}  // namespace seam

extern "C" {
void* seam_slot_RegOpenKeyExW __asm__("__imp__RegOpenKeyExW@20") =
    reinterpret_cast<void*>(&seam::SeamRegOpenKeyExW);
}
