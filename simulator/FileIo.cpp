#include "simulator/FileIo.h"

#include "simulator/Failure.h"

namespace {

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : m_handle(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return m_handle; }
  bool Close() {
    if (!Valid()) return true;
    const bool closed = CloseHandle(m_handle) != FALSE;
    m_handle = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE m_handle;
};

HRESULT WriteAll(HANDLE file, const Bytes& contents) {
  const char* p = contents.Data();
  size_t left = contents.Size();
  while (left) {
    const DWORD chunk = left > 0x100000 ? 0x100000 : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file, p, chunk, &written, nullptr)) return LastErrorResult();
    if (written == 0) return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    p += written;
    left -= written;
  }
  return S_OK;
}

}  // namespace

HRESULT ReadWholeFile(const wchar_t* path, size_t limit, Bytes* out) {
  // Readers let a writer rename over the file meanwhile.
  FileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return LastErrorResult();
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size)) return LastErrorResult();
  if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > limit) {
    return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
  }
  const size_t total = static_cast<size_t>(size.QuadPart);
  if (!out->Allocate(total)) return E_OUTOFMEMORY;
  size_t got = 0;
  while (got < total) {
    DWORD read = 0;
    if (!ReadFile(file.Get(), out->Data() + got, static_cast<DWORD>(total - got), &read, nullptr)) {
      return LastErrorResult();
    }
    if (read == 0) break;  // the file shrank while we read it
    got += read;
  }
  out->Shrink(got);
  return S_OK;
}

HRESULT ReplaceFileAtomically(const wchar_t* folder, const wchar_t* path, const Bytes& contents) {
  wchar_t temporary[MAX_PATH];
  if (wcslen(folder) >= MAX_PATH - 14) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  if (!GetTempFileNameW(folder, L"tsv", 0, temporary)) return LastErrorResult();
  FileHandle file(CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  HRESULT hr = file.Valid() ? WriteAll(file.Get(), contents) : LastErrorResult();
  if (SUCCEEDED(hr) && !FlushFileBuffers(file.Get())) hr = LastErrorResult();
  if (!file.Close() && SUCCEEDED(hr)) hr = LastErrorResult();
  if (SUCCEEDED(hr) &&
      !MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    hr = LastErrorResult();
  }
  if (FAILED(hr)) DeleteFileW(temporary);
  return hr;
}
