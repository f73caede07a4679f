#pragma once
// One simulated controller: its name, the folder of its shipped domains and
// the folder where it keeps the files that it writes. Immutable once opened
// but for what it keeps of its parsed domains (DomainCache.h), shared by
// counted references between the objects and queued requests that work on it.
#include <windows.h>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "com/WideText.h"
#include "simulator/DomainCache.h"

class Controller {
 public:
  // Opens the controller `name`: a folder of that name in the data folder.
  // ERROR_INVALID_NAME for a name that is no plain file name,
  // ERROR_BAD_PATHNAME for folder settings that cannot be used (a root, or a
  // storage root that is the data folder, lies inside it or holds it) and
  // ERROR_PATH_NOT_FOUND for a name without a folder, each with its text.
  // Removes what writers that died left in the controller's storage folder.
  static HRESULT Open(const wchar_t* name, ComPtr<Controller>* out, ScopedBstr* error);

  ULONG AddRef() { return InterlockedIncrement(&m_refs); }
  ULONG Release();

  const wchar_t* Name() const { return m_name.Get(); }
  // The full paths of `file` among the shipped domains and in storage.
  void ShippedPath(const wchar_t* file, WideText* out) const;
  void StoredPath(const wchar_t* file, WideText* out) const;
  const wchar_t* StorageFolder() const { return m_storage.Get(); }
  // What the controller parsed of its domain files; it changes nothing the
  // controller is, so a const controller hands it out.
  DomainCache& Cache() const { return m_cache; }
  // Never written: every write checks where the file it opens truly lies.
  const wchar_t* DataFolder() const { return m_data.Get(); }
  // The folder of its shipped domains: <data folder>\<name>.
  const wchar_t* ShippedFolder() const { return m_shipped.Get(); }

  // S_OK while the controller's folder is still there (ERROR_PATH_NOT_FOUND
  // with its text otherwise).
  HRESULT CheckPresent(ScopedBstr* error) const;
  // Makes the storage folder (and the storage root) if they are missing.
  HRESULT EnsureStorage(ScopedBstr* error) const;

 private:
  // S_OK when the storage folder and the data folder, which is never
  // written, are apart: neither is the other or lies inside it, however
  // they are spelled or reached. Checked when the controller opens; since a
  // folder can be replaced by a link later, each write checks again where
  // the file it opens truly lies (FileIo.h).
  HRESULT CheckStorageOutsideData(ScopedBstr* error) const;

  Controller() = default;
  ~Controller() = default;

  volatile LONG m_refs = 0;
  WideText m_name;
  WideText m_data;
  WideText m_shipped;  // <data folder>\<name>
  WideText m_storageRoot;
  WideText m_storage;  // <storage root>\<name>
  mutable DomainCache m_cache;
};
