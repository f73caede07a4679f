#pragma once
// The text of a registry string value, however long it is.
#include <windows.h>

#include "com/WideText.h"

// Reads the string value `name` (null: the key's default value) of `subkey`
// under `key` into `text`, expanding a REG_EXPAND_SZ. The system's error
// (ERROR_FILE_NOT_FOUND, ERROR_UNSUPPORTED_TYPE for a value that is no
// string, ...) as an HRESULT, or E_OUTOFMEMORY; `text` is then empty.
HRESULT ReadRegistryText(HKEY key, const wchar_t* subkey, const wchar_t* name, WideText* text);
