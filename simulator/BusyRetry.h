#pragma once
// Another process may hold a file open for a moment (a reader while a save
// renames over it, a save while a reset deletes it): the system then
// refuses with a sharing or access error that goes away on its own. Such an
// operation is tried again, with growing pauses, for a bounded time.
#include <windows.h>

#include <type_traits>

// How long a busy file is waited for before its error is reported.
constexpr DWORD kBusyRetryMs = 5000;

// True for the errors that another process's open handle causes.
bool IsBusyError(HRESULT hr);

// Calls `attempt(context)` until it answers anything but a busy error, or
// until `kBusyRetryMs` have gone by; returns its last answer.
HRESULT RetryWhileBusy(HRESULT (*attempt)(void* context), void* context);

// The same for a lambda or other callable, passed as a temporary or by name:
// RetryWhileBusy([&] { ... }).
template <class F>
HRESULT RetryWhileBusy(F&& attempt) {
  using Callable = std::remove_reference_t<F>;  // F is a reference for a named callable
  return RetryWhileBusy([](void* context) { return (*static_cast<Callable*>(context))(); },
                        const_cast<void*>(static_cast<const void*>(&attempt)));
}
