#pragma once
// DebugOutputCapture: while one lives, every OutputDebugString piece written
// in this process is recorded, one entry per call, in order. It catches the
// debug-print exception that each call raises with a vectored exception
// handler and lets execution continue, so no debugger is needed.
//
//   DebugOutputCapture capture;
//   ... SaveAs fails ...
//   capture.Pieces() == {L"ReleaseErrorTrace: \nFile: ", L".\\KelvaneImpl", ...}
//
// One capture at a time.
#include <windows.h>

#include <string>
#include <vector>

class DebugOutputCapture {
 public:
  DebugOutputCapture();
  ~DebugOutputCapture();
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

  std::vector<std::wstring> Pieces() const;

 private:
  PVOID handler_;
};
