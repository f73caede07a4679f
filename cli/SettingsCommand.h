#pragma once
// kelvane settings: shows the simulator's folders and where each comes from,
// in this process and out of process, and sets or removes the user's own
// settings, which are what the simulator uses in Kelvane's surrogate.
#include <windows.h>

#include "cli/Arguments.h"

// Runs kelvane settings [--data PATH] [--storage PATH] | --clear. A setting
// that the simulator refuses (a root folder, a data and a storage folder
// that overlap) is not kept: kExitFailed with the simulator's own text.
int RunSettings(const Arguments& arguments);

// For a request out of process: one warning line on stderr for each of this
// process's simulator variables that is set but is not the folder the
// surrogate's simulator uses, with the command that would make it so.
void WarnOfClientFolders();
