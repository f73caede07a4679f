// kelvane.exe: the command-line client of Kelvane. See kUsage (Arguments.cpp).
#include <windows.h>

#include <initializer_list>

#include "cli/Arguments.h"
#include "cli/Client.h"
#include "cli/Output.h"

#ifndef KELVANE_VERSION_TEXT
#define KELVANE_VERSION_TEXT L"0.0.0"
#endif

namespace {

// A process that COM starts for us (Kelvane's surrogate) must not hold our
// output open after we are gone: none of our standard handles is inherited.
void KeepStandardHandlesToOurselves() {
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = GetStdHandle(which);
    if (handle && handle != INVALID_HANDLE_VALUE) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  KeepStandardHandlesToOurselves();
  Arguments arguments;
  const wchar_t* problem = nullptr;
  const wchar_t* subject = nullptr;
  if (!ParseArguments(argc, argv, &arguments, &problem, &subject)) {
    WriteLine(Stream::Err, L"kelvane: ", problem, subject);
    WriteLine(Stream::Err, L"kelvane: usage: kelvane COMMAND [ARGUMENTS]; see kelvane --help");
    return kExitUsage;
  }
  switch (arguments.action) {
    case Action::Help:
      Write(Stream::Out, kUsage);
      return kExitDone;
    case Action::Version:
      WriteLine(Stream::Out, L"kelvane ", KELVANE_VERSION_TEXT);
      return kExitDone;
    default:
      return RunRequest(arguments);
  }
}
