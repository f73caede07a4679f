#pragma once
// Points the process's stdout and stderr at files (or stdout at a handle of
// the test's) for the client's output layer, and gives back what was written.
#include <windows.h>

#include <string>

#include "com/ScopedHandle.h"

class StandardCapture {
 public:
  // Both streams into temporary files.
  StandardCapture();
  // Stdout into `out` (not owned), stderr into a temporary file.
  explicit StandardCapture(HANDLE out);
  // Both streams into one temporary file, read back into `out`.
  struct Combined {};
  explicit StandardCapture(Combined);
  ~StandardCapture();
  StandardCapture(const StandardCapture&) = delete;
  StandardCapture& operator=(const StandardCapture&) = delete;

  // Flushes the client's stdout, restores the process's handles, and reads
  // the files back; the flush's result is kept in `flushed`.
  void Finish();

  HRESULT flushed = S_OK;
  std::string out;
  std::string err;

 private:
  void Start(HANDLE out, bool combined = false);
  HANDLE m_savedOut = nullptr;
  HANDLE m_savedErr = nullptr;
  HANDLE m_out = nullptr;
  ScopedHandle m_ownedOut;  // the file behind m_out, when it is one of ours
  ScopedHandle m_err;
  bool m_finished = false;
  bool m_combined = false;
  std::wstring m_outPath;
  std::wstring m_errPath;
};
