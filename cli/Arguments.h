#pragma once
// The command line of kelvane.exe, read into what to do.
#include <windows.h>

enum class Action { Help, Version, Types, Count, Save, Reset, Settings };

struct Arguments {
  Action action = Action::Help;
  const wchar_t* command = nullptr;  // the command word as given, once known
  Action helpFor = Action::Help;     // Help: the command to explain; Help itself for all
  const wchar_t* url = nullptr;
  const wchar_t* file = nullptr;  // save
  int sortMode = 0;               // types: 0 leaves the controller's order
  int filterMode = 0;             // types: 0 lets every name through
  bool async = false;             // ask through a callback
  unsigned long timeoutSeconds = 30;  // how long --async waits for the answer
  bool timeoutGiven = false;
  bool json = false;              // one JSON document on stdout (JsonReport.h)
  bool outOfProcess = false;      // Kelvane in its surrogate process
  const wchar_t* dataFolder = nullptr;     // settings --data
  const wchar_t* storageFolder = nullptr;  // settings --storage
  bool clearSettings = false;              // settings --clear
};

// What is wrong with a command line: `problem` followed by `subject` (the
// argument at fault, or empty).
struct UsageError {
  const wchar_t* problem = L"";
  const wchar_t* subject = L"";
};

// True when the command line is well formed. Otherwise `*error` says what is
// wrong, and `*out` holds what was read before the mistake, --json included
// wherever it stands, so that the mistake can be reported as asked.
bool ParseArguments(int argc, wchar_t** argv, Arguments* out, UsageError* error);

// The help text for `action`: the whole program's for Action::Help.
const wchar_t* HelpText(Action action);
// The one-line synopsis for `action`, as a usage error repeats it.
const wchar_t* Synopsis(Action action);
// The command word of `action` ("types"), or null for Help and Version.
const wchar_t* CommandName(Action action);
