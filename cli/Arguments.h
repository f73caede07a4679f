#pragma once
// The command line of kelvane.exe, read into what to do.
#include <windows.h>

enum class Action { Help, Version, Types, Count, Save, Reset };

struct Arguments {
  Action action = Action::Help;
  const wchar_t* url = nullptr;
  const wchar_t* file = nullptr;  // save
  int sortMode = 0;               // types: 0 leaves the controller's order
  int filterMode = 0;             // types: 0 lets every name through
  bool async = false;             // types, count
  bool json = false;              // types, count: one JSON document on stdout (JsonReport.h)
  bool outOfProcess = false;      // every request: Kelvane in its surrogate process
};

// True when the command line is well formed; otherwise `*problem` says what
// is wrong, as a message without the program's name.
bool ParseArguments(int argc, wchar_t** argv, Arguments* out, const wchar_t** problem,
                    const wchar_t** subject);

// The --help text.
extern const wchar_t kUsage[];
