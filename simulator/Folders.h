#pragma once
// Where the simulator reads its controllers and where they keep what they
// write. Both are read afresh whenever a controller is opened.
//
//   TAVSIM_DATA     the data folder: one folder per controller, one file per
//                   configuration domain, never written. Default: the folder
//                   "tavsim-data" beside the module.
//   TAVSIM_STORAGE  the storage root: each controller keeps the files that it
//                   writes in a folder of its own name below it. Default:
//                   "%LOCALAPPDATA%\tavsim" (the temporary folder if unset).
//                   Neither may be the other or lie inside it (Controller.h).
//
// Each variable that is set (and not empty) applies to this process alone;
// otherwise the user's own setting applies (UserSettings.h), otherwise the
// default. A process that hosts the simulator for other clients drops the
// variables it was started with, so that its clients all meet the user's
// settings rather than those of whichever client started it.
#include <windows.h>

#include "com/ScopedBstr.h"
#include "com/WideText.h"


// The folders as full paths ("." and ".." resolved, backslashes, no "\\?\"
// in front, no separator at the end), so that two spellings of one folder
// compare equal. A setting that is a root folder ("\", "C:\", a share) is
// refused with ERROR_BAD_PATHNAME and a text that names the setting (the
// variable, or the user's setting by its registry name), and so is a user's
// setting that UserSettings.h refuses; otherwise E_OUTOFMEMORY or the
// failure of the system call that should have told them.
HRESULT DataFolder(WideText* out, ScopedBstr* error);
HRESULT StorageFolder(WideText* out, ScopedBstr* error);

// Appends a separator and `name` to `path`.
void AppendPathPart(WideText* path, const wchar_t* name);
