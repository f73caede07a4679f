/*
 * Puts counting wrappers between the program and its allocators. The four import slots at the end
 * lead string calls to the Counted functions, which call the real ones in oleaut32, while the
 * operators new and delete go through Take and Give to malloc and free. Both routes meet in
 * Allocated and Freed, which keep the shared counters that the public functions read.
 */
#include "bench/memory/CountingAllocator.h"

#include <windows.h>
#include <oleauto.h>

#include <cstdlib>
#include <new>

namespace counting {
namespace {

// The probe runs on one thread; plain counters do.
long long g_live = 0;
long long g_peak = 0;
long long g_allocations = 0;

// The peak can only rise here, since freeing never raises the live count. Allocations counts calls
// and is not lowered by Freed.
void Allocated(long long bytes) {
  ++g_allocations;
  g_live += bytes;
  if (g_live > g_peak) g_peak = g_live;
}
void Freed(long long bytes) { g_live -= bytes; }

// A BSTR of 8 characters counts 4 + 16 + 2 = 22 bytes. The byte length is read from the string
// itself, so it must still be allocated.
long long BstrBytes(BSTR b) { return sizeof(DWORD) + SysStringByteLen(b) + sizeof(OLECHAR); }

// Looks the function up in the DLL itself. A plain call by name would go through the replaced slot
// and back into the wrapper without end.
template <class F>
F Real(const char* name) {
  static HMODULE oleaut = LoadLibraryW(L"oleaut32.dll");
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(oleaut, name)));
}

BSTR WINAPI CountedSysAllocString(const OLECHAR* text) {
  static auto real = Real<BSTR(WINAPI*)(const OLECHAR*)>("SysAllocString");
  BSTR b = real(text);
  if (b) Allocated(BstrBytes(b));
  return b;
}

BSTR WINAPI CountedSysAllocStringLen(const OLECHAR* text, UINT length) {
  static auto real = Real<BSTR(WINAPI*)(const OLECHAR*, UINT)>("SysAllocStringLen");
  BSTR b = real(text, length);
  if (b) Allocated(BstrBytes(b));
  return b;
}

void WINAPI CountedSysFreeString(BSTR b) {
  static auto real = Real<void(WINAPI*)(BSTR)>("SysFreeString");
  // Must come before the real call, after which the length prefix can no longer be read.
  if (b) Freed(BstrBytes(b));
  real(b);
}

HRESULT WINAPI CountedVariantClear(VARIANTARG* v) {
  static auto real = Real<HRESULT(WINAPI*)(VARIANTARG*)>("VariantClear");
  // The real VariantClear frees the string inside oleaut32, past the slot of SysFreeString, so it
  // is counted here. Other variant types are passed on uncounted.
  if (v && v->vt == VT_BSTR && v->bstrVal) Freed(BstrBytes(v->bstrVal));
  return real(v);
}

// operator new keeps the size in front of the block (16 bytes keep the
// alignment).
constexpr size_t kHeader = 16;

// Uses malloc because operator new would call itself. A null return lets the throwing and the
// nothrow forms each report failure in their own way.
void* Take(size_t size) {
  char* block = static_cast<char*>(std::malloc(size + kHeader));
  if (!block) return nullptr;
  *reinterpret_cast<size_t*>(block) = size;
  Allocated(static_cast<long long>(size));
  return block + kHeader;
}

// Steps back over the header to find the size and the address that malloc gave, so it accepts only
// pointers that came from Take.
void Give(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - kHeader;
  Freed(static_cast<long long>(*reinterpret_cast<size_t*>(block)));
  std::free(block);
}

}  // namespace

long long LiveBytes() { return g_live; }
long long PeakBytes() { return g_peak; }
long long Allocations() { return g_allocations; }
void ResetPeak() { g_peak = g_live; }

}  // namespace counting

extern "C" {
// The labels give these variables the symbol names of the stdcall import pointers, where the
// number after @ is the bytes of arguments: 4 for one pointer, 8 for a pointer and a UINT.
void* counting_slot_SysAllocString __asm__("__imp__SysAllocString@4") =
    reinterpret_cast<void*>(&counting::CountedSysAllocString);
void* counting_slot_SysAllocStringLen __asm__("__imp__SysAllocStringLen@8") =
    reinterpret_cast<void*>(&counting::CountedSysAllocStringLen);
void* counting_slot_SysFreeString __asm__("__imp__SysFreeString@4") =
    reinterpret_cast<void*>(&counting::CountedSysFreeString);
void* counting_slot_VariantClear __asm__("__imp__VariantClear@4") =
    reinterpret_cast<void*>(&counting::CountedVariantClear);
}

void* operator new(std::size_t size) {
  void* p = counting::Take(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counting::Take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return counting::Take(size);
}
void operator delete(void* p) noexcept { counting::Give(p); }
void operator delete[](void* p) noexcept { counting::Give(p); }
// The size passed in is not needed, as the header holds the one that was counted.
void operator delete(void* p, std::size_t) noexcept { counting::Give(p); }
void operator delete[](void* p, std::size_t) noexcept { counting::Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counting::Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counting::Give(p); }
