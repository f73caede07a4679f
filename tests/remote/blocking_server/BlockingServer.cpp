// A stand-in for kelvane.dll that never gets as far as a class object, so
// that a test can kill the surrogate hosting it in the middle of a creation.
// Where it stops is the environment's KELVANE_TEST_BLOCK (the surrogate
// inherits its first client's environment): "load" while the surrogate
// loads it (before its class object is registered), "class" in
// DllGetClassObject (inside the client's CreateInstance call). Once
// stopped, it creates the file KELVANE_TEST_BLOCKED names, for the test to
// see, and waits for ever.
#include <windows.h>

namespace {

bool BlocksAt(const wchar_t* where) {
  wchar_t chosen[16] = {};
  const DWORD length = GetEnvironmentVariableW(L"KELVANE_TEST_BLOCK", chosen, 16);
  return length > 0 && length < 16 && lstrcmpW(chosen, where) == 0;
}

void StopHere() {
  wchar_t marker[1024] = {};
  const DWORD length = GetEnvironmentVariableW(L"KELVANE_TEST_BLOCKED", marker, 1024);
  if (length > 0 && length < 1024) {
    const HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  for (;;) Sleep(INFINITE);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH && BlocksAt(L"load")) StopHere();
  return TRUE;
}

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID, REFIID, void** ppv) {
  if (ppv) *ppv = nullptr;
  if (BlocksAt(L"class")) StopHere();
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT __stdcall DllCanUnloadNow() { return S_FALSE; }
