// tavsim_swap DATA STORAGE MARKERS: opens controller "plant" with the given
// folders, says so by making MARKERS\opened, waits for MARKERS\swapped
// (the script has then replaced the storage folder with a link into the
// data folder), then saves and resets domain "Axes". Both must be refused
// with ERROR_BAD_PATHNAME: the data folder is never written, however its
// storage folder is reached. Prints one line per check and the count.
#include <windows.h>

#include <cstdio>
#include <string>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "simulator/Controller.h"
#include "simulator/DomainStore.h"

namespace {

int g_passed = 0, g_failed = 0;

void Check(bool ok, const char* what, HRESULT hr, const ScopedBstr& text) {
  std::printf("%s: %s (0x%08lX %ls)\n", ok ? "ok" : "FAIL", what, static_cast<unsigned long>(hr),
              text.Get() ? text.Get() : L"");
  ++(ok ? g_passed : g_failed);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  SetEnvironmentVariableW(L"TAVSIM_DATA", argv[1]);
  SetEnvironmentVariableW(L"TAVSIM_STORAGE", argv[2]);
  const std::wstring markers = argv[3];
  ComPtr<Controller> controller;
  ScopedBstr error;
  HRESULT hr = Controller::Open(L"plant", &controller, &error);
  Check(hr == S_OK, "the controller opens with its storage folder apart", hr, error);
  if (FAILED(hr)) return 1;
  CloseHandle(CreateFileW((markers + L"\\opened").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                          nullptr));
  for (int waited = 0; !Exists(markers + L"\\swapped"); waited += 20) {
    if (waited > 20000) {
      Check(false, "the storage folder was replaced", E_FAIL, error);
      return 1;
    }
    Sleep(20);
  }
  const HRESULT refused = HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);
  error.Reset();
  hr = SaveDomainAs(*controller.Get(), L"Axes", L"Axes", &error);
  Check(hr == refused, "a save through the link is refused", hr, error);
  error.Reset();
  hr = ResetDomain(*controller.Get(), L"Axes", &error);
  Check(hr == refused, "a reset through the link is refused", hr, error);
  std::printf("%d passed, %d failed\n", g_passed, g_failed);
  return g_failed ? 1 : 0;
}
