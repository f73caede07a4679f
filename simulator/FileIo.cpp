#include "simulator/FileIo.h"

#include <cstring>

#include "com/ReturnIfFailed.h"
#include "com/ScopedHandle.h"
#include "com/WideText.h"
#include "com/WriteAll.h"
#include "simulator/BusyRetry.h"
#include "simulator/Failure.h"
#include "simulator/FolderRelation.h"

namespace {

constexpr wchar_t kTemporaryPrefix[] = L"~tavsim-";
constexpr wchar_t kTemporaryPattern[] = L"~tavsim-*.tmp";

volatile LONG g_temporaryCounter = 0;

// Makes a new temporary file in `folder`, open for writing and for its
// rename, and shared with nobody: while it is open no other process can
// delete it.
HRESULT CreateTemporaryFile(const wchar_t* folder, WideText* path, ScopedHandle* file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path->Clear();
    path->Append(folder).Append(L'\\').Append(kTemporaryPrefix);
    path->AppendDecimal(GetCurrentProcessId()).Append(L'-');
    path->AppendDecimal(static_cast<unsigned long>(InterlockedIncrement(&g_temporaryCounter)));
    path->Append(L".tmp");
    if (!path->Ok()) return E_OUTOFMEMORY;
    file->Reset(CreateFileW(path->Get(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file->Valid()) return S_OK;
    // A file of a process that had this one's id before: take the next name.
    if (GetLastError() != ERROR_FILE_EXISTS) return LastErrorResult();
  }
  return HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
}

// Renames the open file `file` to `target`, replacing what is there, and
// tries again while another process has the target open.
HRESULT RenameOpenFile(HANDLE file, const wchar_t* target) {
  const size_t length = wcslen(target);
  const size_t size = sizeof(FILE_RENAME_INFO) + length * sizeof(wchar_t);
  Bytes block;
  if (!block.Allocate(size)) return E_OUTOFMEMORY;
  std::memset(block.Data(), 0, size);
  FILE_RENAME_INFO* info = reinterpret_cast<FILE_RENAME_INFO*>(block.Data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(length * sizeof(wchar_t));
  std::memcpy(info->FileName, target, (length + 1) * sizeof(wchar_t));
  return RetryWhileBusy([&]() -> HRESULT {
    return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(size))
               ? S_OK
               : LastErrorResult();
  });
}

// Deletes the open file `file` when it is closed.
bool DeleteOnClose(HANDLE file) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition)) !=
         FALSE;
}

// ERROR_BAD_PATHNAME when the open file `file` lies inside `neverWritten`.
HRESULT CheckOutside(HANDLE file, const wchar_t* neverWritten) {
  bool inside = true;
  RETURN_IF_FAILED(IsOpenFileInside(file, neverWritten, &inside));
  return inside ? HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME) : S_OK;
}

// `path`'s file name in the folder where the open file `beside` truly lies:
// a rename to it lands where that file was checked, whatever link is put in
// place of the folder meanwhile.
HRESULT BesideOpenFile(HANDLE beside, const wchar_t* path, WideText* out) {
  const HRESULT hr = FolderOfOpenFile(beside, out);
  if (FAILED(hr)) return hr;
  if (hr != S_OK) return HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);
  const wchar_t* name = wcsrchr(path, L'\\');
  out->Append(L'\\').Append(name ? name + 1 : path);
  return out->Ok() ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT OpenForReading(const wchar_t* path, ScopedHandle* file) {
  return RetryWhileBusy([&]() -> HRESULT {
    file->Reset(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file->Valid() ? S_OK : LastErrorResult();
  });
}

HRESULT ReadOpenFile(HANDLE file, size_t limit, Bytes* out) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return LastErrorResult();
  if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > limit) {
    return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
  }
  const size_t total = static_cast<size_t>(size.QuadPart);
  if (!out->Allocate(total)) return E_OUTOFMEMORY;
  size_t got = 0;
  while (got < total) {
    DWORD read = 0;
    if (!ReadFile(file, out->Data() + got, static_cast<DWORD>(total - got), &read, nullptr)) {
      return LastErrorResult();
    }
    if (read == 0) break;  // the file shrank while we read it
    got += read;
  }
  out->Shrink(got);
  return S_OK;
}

HRESULT ReadWholeFile(const wchar_t* path, size_t limit, Bytes* out) {
  ScopedHandle file;
  RETURN_IF_FAILED(OpenForReading(path, &file));
  return ReadOpenFile(file.Get(), limit, out);
}

HRESULT ReplaceFileAtomically(const wchar_t* folder, const wchar_t* path, const Bytes& contents,
                              const wchar_t* neverWritten) {
  WideText temporary;
  ScopedHandle file;
  RETURN_IF_FAILED(CreateTemporaryFile(folder, &temporary, &file));
  WideText target;
  HRESULT hr = CheckOutside(file.Get(), neverWritten);
  if (SUCCEEDED(hr)) hr = BesideOpenFile(file.Get(), path, &target);
  if (SUCCEEDED(hr)) hr = WriteAll(file.Get(), contents.Data(), contents.Size());
  if (SUCCEEDED(hr) && !FlushFileBuffers(file.Get())) hr = LastErrorResult();
  // Renamed while still open, so that no one takes it for a dead writer's.
  if (SUCCEEDED(hr)) hr = RenameOpenFile(file.Get(), target.Get());
  if (FAILED(hr)) DeleteOnClose(file.Get());
  if (!file.Close() && SUCCEEDED(hr)) hr = LastErrorResult();
  return hr;
}

HRESULT DeleteFileIfPresent(const wchar_t* path, const wchar_t* neverWritten) {
  // The file is opened, checked where it truly lies, and deleted through
  // that handle: what is deleted is what was checked.
  ScopedHandle file;
  HRESULT hr = RetryWhileBusy([&]() -> HRESULT {
    file.Reset(CreateFileW(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return file.Valid() ? S_OK : LastErrorResult();
  });
  if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
      hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) {
    return S_OK;
  }
  if (SUCCEEDED(hr)) hr = CheckOutside(file.Get(), neverWritten);
  if (SUCCEEDED(hr) && !DeleteOnClose(file.Get())) hr = LastErrorResult();
  if (!file.Close() && SUCCEEDED(hr)) hr = LastErrorResult();
  return hr;
}

void RemoveStaleTemporaryFiles(const wchar_t* folder) {
  WideText pattern;
  pattern.Append(folder).Append(L'\\').Append(kTemporaryPattern);
  if (!pattern.Ok()) return;
  WIN32_FIND_DATAW found;
  ScopedFindHandle search(FindFirstFileW(pattern.Get(), &found));
  if (!search.Valid()) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (wcsncmp(found.cFileName, kTemporaryPrefix, wcslen(kTemporaryPrefix)) != 0) continue;
    WideText path;
    path.Append(folder).Append(L'\\').Append(found.cFileName);
    // A writer at work holds its file unshared: deleting it fails, and it stays.
    if (path.Ok()) DeleteFileW(path.Get());
  } while (FindNextFileW(search.Get(), &found));
}
