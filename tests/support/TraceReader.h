#pragma once
// The error trace as a client reads it through ITavHelperBase, every code
// unit of the copy it is given.
#include <windows.h>
#include <unknwn.h>

#include <optional>
#include <string>

#include "kelvane.h"

// nullopt when there is no text at all (or no ITavHelperBase, which fails
// the test).
std::optional<std::wstring> ReadTrace(IUnknown* object);
// The same as text for messages and comparisons: L"<null>" for no text.
std::wstring TraceText(IUnknown* object);

// True when no thread holds the component's trace lock (read from the
// critical section itself, so no waiting is involved).
bool TraceLockFree(IKelvane* kelvane);
