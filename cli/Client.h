#pragma once
// What kelvane.exe does with Kelvane: it reaches the component only through
// COM, by its ProgID, as any client would. Each command returns the
// program's exit status and reports failures on stderr.
#include <windows.h>

#include "cli/Arguments.h"
#include "kelvane.h"

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// An accepted asynchronous request whose answer did not come (in time, or
// before the surrogate ended): it may have been carried out or not.
constexpr int kExitUnknown = 3;

// Runs one of the commands types, count, save or reset.
int RunRequest(const Arguments& arguments);

// Sorts and filters `names` (a mode of 0 leaves that step out), then prints
// what they hand out, one per line or into the JSON document. kExitFailed,
// told on stderr, when one of the enumerator's calls fails; kExitFailed at
// once, untold, when stdout stopped taking text (the program tells that last).
int PrintNames(IEnumTypeNames* names, int sortMode, int filterMode);
