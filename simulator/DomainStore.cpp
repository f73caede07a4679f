#include "simulator/DomainStore.h"

#include "com/FileAttributes.h"
#include "com/ReturnIfFailed.h"
#include "com/WideText.h"
#include "simulator/Failure.h"
#include "simulator/FileIo.h"
#include "simulator/FileNames.h"

namespace {

// The file that holds the domain's current contents.
HRESULT FindDomain(const Controller& controller, const wchar_t* domain, WideText* path,
                   ScopedBstr* error) {
  RETURN_IF_FAILED(CheckFileName(domain, L"domain name", error));
  controller.StoredPath(domain, path);
  if (path->Ok() && IsFile(path->Get())) return S_OK;
  controller.ShippedPath(domain, path);
  if (!path->Ok()) return E_OUTOFMEMORY;
  if (IsFile(path->Get())) return S_OK;
  return Fail(error, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
              {L"unknown domain \"", domain, L"\" of controller \"", controller.Name(), L"\""});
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

HRESULT ReadDomain(const Controller& controller, const wchar_t* domain, TypeList* out,
                   ScopedBstr* error) {
  WideText path;
  Bytes bytes;
  HRESULT hr = S_OK;
  // A stored copy that a reset removes between finding and reading it sends
  // the reader on to what the domain holds now, which is usually the shipped
  // file; a few tries, since a save may bring the copy back meanwhile.
  for (int attempt = 0; attempt < 4; ++attempt) {
    RETURN_IF_FAILED(FindDomain(controller, domain, &path, error));
    hr = ReadWholeFile(path.Get(), kMaxDomainFileSize, &bytes);
    if (hr != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) &&
        hr != HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) {
      break;
    }
  }
  if (hr == HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE)) {
    return Fail(error, hr, {L"domain file \"", path.Get(), L"\" is larger than 16 MiB"});
  }
  if (hr == E_OUTOFMEMORY) return hr;
  if (FAILED(hr)) return Fail(error, hr, {L"cannot read domain file \"", path.Get(), L"\""});
  return ParseTypeNames(bytes.Data(), bytes.Size(), path.Get(), out, error);
}

HRESULT SaveDomainAs(const Controller& controller, const wchar_t* domain, const wchar_t* file,
                     ScopedBstr* error) {
  TypeList list;
  RETURN_IF_FAILED(ReadDomain(controller, domain, &list, error));
  Bytes contents;
  RETURN_IF_FAILED(EncodeTypeNames(list, &contents));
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
