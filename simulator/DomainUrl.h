#pragma once
// A domain URL, /controller/CONFIG/domain: both names at least one character,
// neither holding "/".
#include <windows.h>

#include "com/ScopedBstr.h"
#include "com/WideText.h"

// E_INVALIDARG with its text for anything else.
HRESULT ParseDomainUrl(const wchar_t* url, WideText* controller, WideText* domain,
                       ScopedBstr* error);
