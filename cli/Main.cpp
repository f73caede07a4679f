// kelvane.exe: the command-line client of Kelvane. See HelpText (Arguments.cpp).
#include <windows.h>

#include <initializer_list>
#include <iterator>

#include "cli/Arguments.h"
#include "cli/Client.h"
#include "cli/HresultNames.h"
#include "cli/JsonReport.h"
#include "cli/Output.h"
#include "cli/SettingsCommand.h"

#ifndef KELVANE_VERSION_TEXT
#define KELVANE_VERSION_TEXT L"0.0.0"
#endif

namespace {

// The problem, then the synopsis of the command it is about and where to
// read more; with --json also the document of the failure.
int Usage(const Arguments& arguments, const UsageError& error) {
  WriteLine(Stream::Err, L"kelvane: ", error.problem, error.subject);
  if (arguments.command) {
    WriteLine(Stream::Err, L"kelvane: usage: ", Synopsis(arguments.action), L"; see kelvane help ",
              arguments.command);
  } else {
    WriteLine(Stream::Err, L"kelvane: usage: ", Synopsis(Action::Help), L"; see kelvane --help");
  }
  if (arguments.json) return JsonUsageError(arguments.command, arguments.url, error.problem, error.subject);
  return kExitUsage;
}

// A process that COM starts for us (Kelvane's surrogate) must not hold our
// output open after we are gone: none of our standard handles is inherited.
void KeepStandardHandlesToOurselves() {
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = GetStdHandle(which);
    if (handle && handle != INVALID_HANDLE_VALUE) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
  }
}

int Run(int argc, wchar_t** argv) {
  Arguments arguments;
  UsageError error;
  if (!ParseArguments(argc, argv, &arguments, &error)) return Usage(arguments, error);
  switch (arguments.action) {
    case Action::Help:
      Write(Stream::Out, HelpText(arguments.helpFor));
      return kExitDone;
    case Action::Version:
      WriteLine(Stream::Out, L"kelvane ", KELVANE_VERSION_TEXT);
      return kExitDone;
    case Action::Settings:
      return RunSettings(arguments);
    default:
      return RunRequest(arguments);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  KeepStandardHandlesToOurselves();
  const int status = Run(argc, argv);
  // Whatever stdout still holds goes out now; a write that failed on the way
  // (a full disk, a closed stdout, a reader gone) makes the run a failure.
  const HRESULT written = FlushOut();
  if (FAILED(written)) {
    WideText code;
    DescribeHresult(written, &code);
    WriteLine(Stream::Err, L"kelvane: cannot write to stdout: ", code.Get());
    return kExitFailed;
  }
  return status;
}
