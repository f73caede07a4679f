#pragma once
// The configuration domains of a controller. A domain's current contents are
// its stored copy when the controller has written one, else its shipped
// file. SaveAs writes a domain's contents as a file of the controller's
// storage folder, which then is the stored copy of the domain of that name;
// Reset deletes a domain's stored copy, so it reads as shipped again.
#include <windows.h>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "simulator/Controller.h"
#include "simulator/DomainCache.h"

// Larger domain files are refused.
constexpr size_t kMaxDomainFileSize = 16u << 20;

// S_OK when the domain exists; ERROR_INVALID_NAME or ERROR_FILE_NOT_FOUND
// with its text otherwise.
HRESULT CheckDomain(const Controller& controller, const wchar_t* domain, ScopedBstr* error);

// The domain's current contents, parsed afresh only when its file changed
// (DomainCache.h).
HRESULT ReadDomain(const Controller& controller, const wchar_t* domain, ComPtr<ParsedDomain>* out,
                   ScopedBstr* error);

// `file` must be a plain file name (CheckFileName).
HRESULT SaveDomainAs(const Controller& controller, const wchar_t* domain, const wchar_t* file,
                     ScopedBstr* error);

HRESULT ResetDomain(const Controller& controller, const wchar_t* domain, ScopedBstr* error);
