/*
 * Wraps string allocation and freeing, critical-section set-up and nothrow new, so that calls can
 * be counted and made to fail on request. A wrapper that allocates asks ShouldFail first, which
 * counts the call and checks whether it comes from the thread that FailAt armed. A call that is
 * not to fail goes on to the real function, looked up in its DLL, or to malloc. The state is
 * global and atomic, since calls may come on several threads, but one thread at a time is armed.
 */
#include "tests/support/AllocSeam.h"

#include <oleauto.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace seam {
namespace {

std::atomic<long> g_allocated{0};
std::atomic<long> g_freed{0};
std::atomic<long> g_allocations{0};
std::atomic<DWORD> g_armedThread{0};
std::atomic<long> g_countdown{0};
std::atomic<long> g_sinceArmed{0};
std::atomic<bool> g_injected{false};
std::atomic<NewObserver> g_newObserver{nullptr};
std::atomic<StringLenObserver> g_stringLenObserver{nullptr};

// True when this allocation is the one to fail.
bool ShouldFail() {
  g_allocations.fetch_add(1);
  if (g_armedThread.load() != GetCurrentThreadId()) return false;
  g_sinceArmed.fetch_add(1);
  if (g_countdown.load() <= 0) return false;
  // After FailAt(2) the first call takes the countdown from 2 to 1 and passes, the second finds 1
  // and fails, and later ones stop at the test for 0 above.
  if (g_countdown.fetch_sub(1) == 1) {
    g_injected.store(true);
    return true;
  }
  return false;
}

HMODULE OleAut() {
  static HMODULE module = LoadLibraryW(L"oleaut32.dll");
  return module;
}
template <class F>
F Real(HMODULE module, const char* name) {
  // Looked up in the DLL itself, since a call by name would go through the slots below and come
  // back here.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

typedef BSTR(WINAPI* AllocStringFn)(const OLECHAR*);
typedef BSTR(WINAPI* AllocStringLenFn)(const OLECHAR*, UINT);
typedef void(WINAPI* FreeStringFn)(BSTR);
typedef HRESULT(WINAPI* VariantClearFn)(VARIANTARG*);
typedef BOOL(WINAPI* InitCsFn)(LPCRITICAL_SECTION, DWORD);

BSTR WINAPI SeamSysAllocString(const OLECHAR* text) {
  static AllocStringFn real = Real<AllocStringFn>(OleAut(), "SysAllocString");
  // A null text is not an allocation, so it uses up no step of the countdown.
  if (!text) return nullptr;
  if (ShouldFail()) return nullptr;
  BSTR b = real(text);
  if (b) g_allocated.fetch_add(1);
  return b;
}

BSTR WINAPI SeamSysAllocStringLen(const OLECHAR* text, UINT length) {
  static AllocStringLenFn real = Real<AllocStringLenFn>(OleAut(), "SysAllocStringLen");
  if (StringLenObserver observer = g_stringLenObserver.load()) observer(text, length);
  if (ShouldFail()) return nullptr;
  BSTR b = real(text, length);
  if (b) g_allocated.fetch_add(1);
  return b;
}

void WINAPI SeamSysFreeString(BSTR b) {
  static FreeStringFn real = Real<FreeStringFn>(OleAut(), "SysFreeString");
  if (b) g_freed.fetch_add(1);
  real(b);
}

HRESULT WINAPI SeamVariantClear(VARIANTARG* v) {
  static VariantClearFn real = Real<VariantClearFn>(OleAut(), "VariantClear");
  // Counted before the real call, which resets vt. That call frees the string inside oleaut32,
  // past SeamSysFreeString, so the string is not counted twice.
  if (v && v->vt == VT_BSTR && v->bstrVal) g_freed.fetch_add(1);
  return real(v);
}

BOOL WINAPI SeamInitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spin) {
  static InitCsFn real =
      Real<InitCsFn>(GetModuleHandleW(L"kernel32.dll"), "InitializeCriticalSectionAndSpinCount");
  if (ShouldFail()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return real(cs, spin);
}

}  // namespace

long LiveBstrs() { return g_allocated.load() - g_freed.load(); }
long Allocations() { return g_allocations.load(); }

void FailAt(long k) {
  g_injected.store(false);
  g_sinceArmed.store(0);
  // A k of 0 makes nothing fail but still counts, so AllocationsSinceArmed can measure a run.
  g_countdown.store(k);
  g_armedThread.store(GetCurrentThreadId());
}

bool Disarm() {
  g_armedThread.store(0);
  g_countdown.store(0);
  return g_injected.exchange(false);
}

long AllocationsSinceArmed() { return g_sinceArmed.load(); }

void SetNewObserver(NewObserver observer) { g_newObserver.store(observer); }
void SetStringLenObserver(StringLenObserver observer) { g_stringLenObserver.store(observer); }

}  // namespace seam

// The import slots that the product's code calls through.
extern "C" {
// The label must match the 32-bit __stdcall import symbol exactly, with the argument bytes after
// the @: 4 for one pointer, 8 for a pointer and a UINT.
void* seam_slot_SysAllocString __asm__("__imp__SysAllocString@4") =
    reinterpret_cast<void*>(&seam::SeamSysAllocString);
void* seam_slot_SysAllocStringLen __asm__("__imp__SysAllocStringLen@8") =
    reinterpret_cast<void*>(&seam::SeamSysAllocStringLen);
void* seam_slot_SysFreeString __asm__("__imp__SysFreeString@4") =
    reinterpret_cast<void*>(&seam::SeamSysFreeString);
void* seam_slot_VariantClear __asm__("__imp__VariantClear@4") =
    reinterpret_cast<void*>(&seam::SeamVariantClear);
void* seam_slot_InitCs __asm__("__imp__InitializeCriticalSectionAndSpinCount@8") =
    reinterpret_cast<void*>(&seam::SeamInitializeCriticalSectionAndSpinCount);
}

// The product allocates only through the nothrow forms.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (seam::ShouldFail()) return nullptr;
  // A zero size still gets a block, so null means failure alone.
  void* block = std::malloc(size ? size : 1);
  if (block) {
    if (seam::NewObserver observer = seam::g_newObserver.load()) observer(block, size);
  }
  return block;
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (seam::ShouldFail()) return nullptr;
  return std::malloc(size ? size : 1);
}
