#pragma once
// One simulated controller: its name, the folder of its shipped domains and
// the folder where it keeps the files that it writes. Immutable once opened,
// shared by counted references between the objects and queued requests that
// work on it.
#include <windows.h>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "simulator/WideText.h"

class Controller {
 public:
  // Opens the controller `name`: a folder of that name in the data folder.
  // ERROR_INVALID_NAME for a name that is no plain file name, and
  // ERROR_PATH_NOT_FOUND for one without a folder, each with its text.
  static HRESULT Open(const wchar_t* name, ComPtr<Controller>* out, ScopedBstr* error);

  ULONG AddRef() { return InterlockedIncrement(&m_refs); }
  ULONG Release();

  const wchar_t* Name() const { return m_name.Get(); }
  // The full paths of `file` among the shipped domains and in storage.
  void ShippedPath(const wchar_t* file, WideText* out) const;
  void StoredPath(const wchar_t* file, WideText* out) const;
  const wchar_t* StorageFolder() const { return m_storage.Get(); }

  // S_OK while the controller's folder is still there (ERROR_PATH_NOT_FOUND
  // with its text otherwise).
  HRESULT CheckPresent(ScopedBstr* error) const;
  // Makes the storage folder (and the storage root) if they are missing.
  HRESULT EnsureStorage(ScopedBstr* error) const;

 private:
  Controller() = default;
  ~Controller() = default;

  volatile LONG m_refs = 0;
  WideText m_name;
  WideText m_shipped;  // <data folder>\<name>
  WideText m_storageRoot;
  WideText m_storage;  // <storage root>\<name>
};

// True when `path` names an existing folder / an existing file.
bool IsFolder(const wchar_t* path);
bool IsFile(const wchar_t* path);
