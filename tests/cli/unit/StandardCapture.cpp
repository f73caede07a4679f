/*
 * Swaps the process's standard output handles for files and hands back the text written to them.
 * Each constructor ends in Start, which saves the old handles, installs the new ones and has the
 * output layer reopen them; Finish undoes this, then reads and deletes the temporary files. The
 * destructor calls Finish too, so the handles come back even if a test leaves early. The handles
 * belong to the whole process, so captures that overlap must finish in reverse order.
 */
#include "tests/cli/unit/StandardCapture.h"

#include "cli/Output.h"
#include "com/ScopedHandle.h"

namespace {

// With 0 as its number, GetTempFileNameW also creates the file, which keeps the name taken until
// OpenForWriting truncates and opens it.
std::wstring TemporaryPath() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t path[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, folder);
  GetTempFileNameW(folder, L"kvc", 0, path);
  return path;
}

HANDLE OpenForWriting(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string ReadAll(const std::wstring& path) {
  std::string text;
  ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return text;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file.Get(), buffer, sizeof(buffer), &got, nullptr) && got) text.append(buffer, got);
  return text;
}

}  // namespace

StandardCapture::StandardCapture() {
  m_outPath = TemporaryPath();
  m_ownedOut.Reset(OpenForWriting(m_outPath));
  Start(m_ownedOut.Get());
}

StandardCapture::StandardCapture(HANDLE out) { Start(out); }

StandardCapture::StandardCapture(Combined) {
  m_outPath = TemporaryPath();
  m_ownedOut.Reset(OpenForWriting(m_outPath));
  Start(m_ownedOut.Get(), true);
}

void StandardCapture::Start(HANDLE out, bool combined) {
  m_out = out;
  m_combined = combined;
  if (!combined) {
    m_errPath = TemporaryPath();
    m_err.Reset(OpenForWriting(m_errPath));
  }
  // Must be read before the calls below replace them, or Finish would restore the capture's own
  // handles.
  m_savedOut = GetStdHandle(STD_OUTPUT_HANDLE);
  m_savedErr = GetStdHandle(STD_ERROR_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, m_out);
  SetStdHandle(STD_ERROR_HANDLE, combined ? m_out : m_err.Get());
  ReopenStandardHandles();
}

void StandardCapture::Finish() {
  // A test may call Finish itself to read the text, and the destructor then calls it again; the
  // second call must not touch the handles or files.
  if (m_finished) return;
  m_finished = true;
  // Has to come before the handles are switched back, while buffered text still goes to the
  // capture.
  flushed = FlushOut();
  SetStdHandle(STD_OUTPUT_HANDLE, m_savedOut);
  SetStdHandle(STD_ERROR_HANDLE, m_savedErr);
  ReopenStandardHandles();
  // Noted before the Reset below empties m_ownedOut. A handle passed in by the test is neither
  // closed nor read back, so `out` stays empty for it.
  const bool ownsOut = static_cast<bool>(m_ownedOut);
  // The files were opened without FILE_SHARE_DELETE, so DeleteFileW would fail while these handles
  // are open.
  m_ownedOut.Reset();
  m_err.Reset();
  if (ownsOut) {
    out = ReadAll(m_outPath);
    DeleteFileW(m_outPath.c_str());
  }
  if (m_combined) return;
  err = ReadAll(m_errPath);
  DeleteFileW(m_errPath.c_str());
}

StandardCapture::~StandardCapture() { Finish(); }
