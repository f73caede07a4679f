/*
 * Opens a controller by checking its name, building its shipped and storage paths and making sure
 * that the two folder trees are apart. The paths are not changed afterwards, so the other methods
 * read them without a lock. Opening does not create the storage folder; EnsureStorage does that
 * when it is called. CheckPresent looks at the disk anew each time, since the shipped folder can
 * vanish after opening.
 */
#include "simulator/Controller.h"

#include <new>

#include "com/FileAttributes.h"
#include "com/ReturnIfFailed.h"
#include "simulator/Failure.h"
#include "simulator/FileIo.h"
#include "simulator/FileNames.h"
#include "simulator/FolderRelation.h"
#include "simulator/Folders.h"

namespace {

HRESULT UnknownController(ScopedBstr* error, const wchar_t* name, const wchar_t* data) {
  return Fail(error, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
              {L"unknown controller \"", name, L"\": the data folder \"", data,
               IsFolder(data) ? L"\" has no folder of that name" : L"\" does not exist"});
}

HRESULT MakeFolder(const wchar_t* path, ScopedBstr* error) {
  // An existing folder counts as success, which also covers another process making it at the same
  // moment. A plain file of that name gives the same error, so IsFolder has to tell them apart.
  if (CreateDirectoryW(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
    if (IsFolder(path)) return S_OK;
    return Fail(error, HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS),
                {L"cannot make the storage folder \"", path, L"\": a file of that name is in the way"});
  }
  // Taken before the message is built, as later calls may overwrite the thread's last error.
  const HRESULT hr = LastErrorResult();
  return Fail(error, hr, {L"cannot make the storage folder \"", path, L"\""});
}

}  // namespace

HRESULT Controller::Open(const wchar_t* name, ComPtr<Controller>* out, ScopedBstr* error) {
  out->Reset();
  // Must come before any path is built, since the name becomes the last part of both the shipped
  // and the storage path.
  RETURN_IF_FAILED(CheckFileName(name, L"controller name", error));
  Controller* controller = new (std::nothrow) Controller();
  if (!controller) return E_OUTOFMEMORY;
  // The count starts at 0 and this takes the first reference, so every early return below deletes
  // the half-built controller through Release.
  ComPtr<Controller> held(controller);
  controller->m_name.Append(name);
  // The :: is needed: inside the class the plain names would find the member functions DataFolder
  // and StorageFolder.
  RETURN_IF_FAILED(::DataFolder(&controller->m_data, error));
  RETURN_IF_FAILED(::StorageFolder(&controller->m_storageRoot, error));
  controller->m_shipped.Append(controller->m_data.Get());
  AppendPathPart(&controller->m_shipped, name);
  controller->m_storage.Append(controller->m_storageRoot.Get());
  AppendPathPart(&controller->m_storage, name);
  if (!controller->m_name.Ok() || !controller->m_shipped.Ok() || !controller->m_storage.Ok()) {
    return E_OUTOFMEMORY;
  }
  // Must precede the removal of stale files below, which would otherwise delete inside a data
  // folder that overlaps the storage.
  RETURN_IF_FAILED(controller->CheckStorageOutsideData(error));
  if (!IsFolder(controller->m_shipped.Get())) {
    return UnknownController(error, name, controller->m_data.Get());
  }
  if (IsFolder(controller->m_storage.Get())) RemoveStaleTemporaryFiles(controller->m_storage.Get());
  *out = held;
  return S_OK;
}

ULONG Controller::Release() {
  // Only the value returned by the decrement may be used: once it is done, another thread's
  // Release may delete the object, so m_refs must not be read again.
  const ULONG refs = InterlockedDecrement(&m_refs);
  if (refs == 0) delete this;
  return refs;
}

// Lack of memory is not reported here or in StoredPath; the caller has to test out->Ok().
void Controller::ShippedPath(const wchar_t* file, WideText* out) const {
  out->Clear();
  out->Append(m_shipped.Get());
  AppendPathPart(out, file);
}

void Controller::StoredPath(const wchar_t* file, WideText* out) const {
  out->Clear();
  out->Append(m_storage.Get());
  AppendPathPart(out, file);
}

HRESULT Controller::CheckPresent(ScopedBstr* error) const {
  if (IsFolder(m_shipped.Get())) return S_OK;
  return Fail(error, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
              {L"controller \"", m_name.Get(), L"\" is gone: its folder \"", m_shipped.Get(),
               L"\" no longer exists"});
}

HRESULT Controller::EnsureStorage(ScopedBstr* error) const {
  if (IsFolder(m_storage.Get())) return S_OK;
  // The root comes first because CreateDirectoryW makes only the last folder of a path.
  RETURN_IF_FAILED(MakeFolder(m_storageRoot.Get(), error));
  return MakeFolder(m_storage.Get(), error);
}

HRESULT Controller::CheckStorageOutsideData(ScopedBstr* error) const {
  // The controller's own folder rather than the root: a walk up from it
  // passes the root, and a link may lead from either into the data folder.
  bool inside = false;
  RETURN_IF_FAILED(IsSameOrInside(m_storage.Get(), m_data.Get(), &inside));
  if (inside) {
    return Fail(error, HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME),
                {L"the storage folder \"", m_storageRoot.Get(), L"\" is the data folder \"",
                 m_data.Get(), L"\" or lies inside it, and the data folder is never written"});
  }
  // The opposite case, tested against the root. With root C:\work, data folder C:\work\data and
  // controller k1, the storage folder C:\work\k1 is not inside the data folder and passes the
  // first test, but a controller named "data" would write into it.
  RETURN_IF_FAILED(IsSameOrInside(m_data.Get(), m_storageRoot.Get(), &inside));
  if (inside) {
    return Fail(error, HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME),
                {L"the data folder \"", m_data.Get(), L"\" lies inside the storage folder \"",
                 m_storageRoot.Get(), L"\", and the data folder is never written"});
  }
  return S_OK;
}
