#include "simulator/DomainStore.h"

#include "com/FileAttributes.h"
#include "com/ReturnIfFailed.h"
#include "com/ScopedHandle.h"
#include "com/WideText.h"
#include "simulator/Failure.h"
#include "simulator/FileIo.h"
#include "simulator/FileNames.h"

namespace {

// Names the folders that were looked in, which are the ones this process
// reads: another process (a client with other settings) may read others.
HRESULT UnknownDomain(ScopedBstr* error, const Controller& controller, const wchar_t* domain) {
  return Fail(error, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
              {L"unknown domain \"", domain, L"\" of controller \"", controller.Name(),
               L"\": its domains are the files in \"", controller.ShippedFolder(), L"\" and those saved in \"",
               controller.StorageFolder(), L"\""});
}

// The file that holds the domain's current contents.
HRESULT FindDomain(const Controller& controller, const wchar_t* domain, WideText* path,
                   ScopedBstr* error) {
  RETURN_IF_FAILED(CheckFileName(domain, L"domain name", error));
  controller.StoredPath(domain, path);
  if (path->Ok() && IsFile(path->Get())) return S_OK;
  controller.ShippedPath(domain, path);
  if (!path->Ok()) return E_OUTOFMEMORY;
  if (IsFile(path->Get())) return S_OK;
  return UnknownDomain(error, controller, domain);
}

// A write that would land in the data folder: its storage folder has been
// replaced, since the controller opened, by a way into the data folder.
HRESULT InDataFolder(ScopedBstr* error, const Controller& controller, const wchar_t* path) {
  return Fail(error, HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME),
              {L"cannot write \"", path, L"\": it leads into the data folder \"",
               controller.DataFolder(), L"\", which is never written"});
}

}  // namespace

HRESULT CheckDomain(const Controller& controller, const wchar_t* domain, ScopedBstr* error) {
  WideText path;
  return FindDomain(controller, domain, &path, error);
}

namespace {

// Whether an open of `path` that gave `hr` found nothing there to read: no
// file, or a folder.
bool NothingToRead(HRESULT hr, const wchar_t* path) {
  return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
         hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) ||
         (hr == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) && IsFolder(path));
}

// The file that holds the domain's current contents, open for reading: the
// stored copy, else the shipped file. Opened straight away rather than
// looked for first, which would cost as much again; a copy that a reset
// removes meanwhile just sends the reader on to the shipped file. Once open,
// the file reads whole whatever happens to its name.
HRESULT OpenDomain(const Controller& controller, const wchar_t* domain, WideText* path,
                   ScopedHandle* file, ScopedBstr* error) {
  RETURN_IF_FAILED(CheckFileName(domain, L"domain name", error));
  controller.StoredPath(domain, path);
  if (!path->Ok()) return E_OUTOFMEMORY;
  HRESULT hr = OpenForReading(path->Get(), file);
  if (NothingToRead(hr, path->Get())) {
    controller.ShippedPath(domain, path);
    if (!path->Ok()) return E_OUTOFMEMORY;
    hr = OpenForReading(path->Get(), file);
    if (NothingToRead(hr, path->Get())) {
      return UnknownDomain(error, controller, domain);
    }
  }
  if (hr == E_OUTOFMEMORY) return hr;
  if (FAILED(hr)) return Fail(error, hr, {L"cannot read domain file \"", path->Get(), L"\""});
  return S_OK;
}

}  // namespace

HRESULT ReadDomain(const Controller& controller, const wchar_t* domain, ComPtr<ParsedDomain>* out,
                   ScopedBstr* error) {
  out->Reset();
  WideText path;
  ScopedHandle file;
  RETURN_IF_FAILED(OpenDomain(controller, domain, &path, &file, error));
  DomainCache& cache = controller.Cache();
  FileSnapshot snapshot;
  HRESULT hr = cache.Find(file.Get(), path.Get(), &snapshot, out);
  if (SUCCEEDED(hr) && *out) return S_OK;
  Bytes bytes;
  if (SUCCEEDED(hr)) hr = ReadOpenFile(file.Get(), kMaxDomainFileSize, &bytes);
  if (hr == HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE)) {
    return Fail(error, hr, {L"domain file \"", path.Get(), L"\" is larger than 16 MiB"});
  }
  if (hr == E_OUTOFMEMORY) return hr;
  if (FAILED(hr)) return Fail(error, hr, {L"cannot read domain file \"", path.Get(), L"\""});
  if (cache.Confirm(snapshot, bytes, out)) return S_OK;
  ComPtr<ParsedDomain> parsed(ParsedDomain::Create());
  if (!parsed) return E_OUTOFMEMORY;
  RETURN_IF_FAILED(ParseTypeNames(bytes.Data(), bytes.Size(), path.Get(), &parsed->list, error));
  RETURN_IF_FAILED(cache.Keep(snapshot, &bytes, parsed.Get()));
  *out = parsed;
  return S_OK;
}

HRESULT SaveDomainAs(const Controller& controller, const wchar_t* domain, const wchar_t* file,
                     ScopedBstr* error) {
  ComPtr<ParsedDomain> parsed;
  RETURN_IF_FAILED(ReadDomain(controller, domain, &parsed, error));
  Bytes contents;
  RETURN_IF_FAILED(EncodeTypeNames(parsed->list, &contents));
  RETURN_IF_FAILED(controller.EnsureStorage(error));
  WideText target;
  controller.StoredPath(file, &target);
  if (!target.Ok()) return E_OUTOFMEMORY;
  // Nothing renames over a folder; said at once rather than after the wait
  // for a busy file.
  if (IsFolder(target.Get())) {
    return Fail(error, HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS),
                {L"cannot write \"", target.Get(), L"\": a folder of that name is in the way"});
  }
  const HRESULT hr =
      ReplaceFileAtomically(controller.StorageFolder(), target.Get(), contents, controller.DataFolder());
  if (hr == HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME)) return InDataFolder(error, controller, target.Get());
  if (FAILED(hr)) return Fail(error, hr, {L"cannot write \"", target.Get(), L"\""});
  return S_OK;
}

HRESULT ResetDomain(const Controller& controller, const wchar_t* domain, ScopedBstr* error) {
  WideText path;
  RETURN_IF_FAILED(FindDomain(controller, domain, &path, error));
  controller.StoredPath(domain, &path);
  if (!path.Ok()) return E_OUTOFMEMORY;
  // A copy that another reset removed first is no failure: the domain is reset.
  const HRESULT hr =
      IsFolder(path.Get()) ? S_OK : DeleteFileIfPresent(path.Get(), controller.DataFolder());
  if (hr == HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME)) return InDataFolder(error, controller, path.Get());
  if (FAILED(hr)) return Fail(error, hr, {L"cannot remove the stored copy \"", path.Get(), L"\""});
  return S_OK;
}
