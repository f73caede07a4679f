#pragma once
// The user's own settings of the simulator: string values under one key of
// the user's registry, which apply wherever the simulator runs, in a
// client's process or in a process that hosts it for other clients.
//
//   HKEY_CURRENT_USER\Software\Kelvane\Simulator
//     DataFolder     the data folder, as TAVSIM_DATA names it (Folders.h)
//     StorageFolder  the storage root, as TAVSIM_STORAGE names it
//
// A value is REG_SZ, or REG_EXPAND_SZ with its %NAME% parts expanded from
// this process's environment. One that is absent or empty is not set.
#include <windows.h>

#include "com/ScopedBstr.h"
#include "com/WideText.h"


// Reads the setting `setting` (rules::kDataSetting or rules::kStorageSetting,
// named in rules/SimulatorSettings.h) into `out`:
// S_OK, or S_FALSE when it is not set. A value of another type is refused
// with ERROR_BAD_PATHNAME, one longer than kLongestSetting (before or after
// its expansion) with ERROR_FILENAME_EXCED_RANGE, and a key or value that
// cannot be read with the system's error, each with a text that names the
// setting; E_OUTOFMEMORY.
HRESULT ReadUserSetting(const wchar_t* setting, WideText* out, ScopedBstr* error);
