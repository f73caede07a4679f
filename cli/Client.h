#pragma once
// What kelvane.exe does with Kelvane: it reaches the component only through
// COM, by its ProgID, as any client would. Each command returns the
// program's exit status and reports failures on stderr.
#include <windows.h>

#include "cli/Arguments.h"

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// How long an asynchronous request waits for its callback.
constexpr DWORD kAsyncTimeoutMs = 30000;

// Runs one of the commands types, count, save or reset.
int RunRequest(const Arguments& arguments);
