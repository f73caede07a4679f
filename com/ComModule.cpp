/*
 * Runs a module from its class table: class objects are made on demand and cached in the entries,
 * and the same entries drive registration and the start and stop hooks. Init comes first, because
 * lookups, registration and resource loading read the table and instance handle it stores.
 * Registry scripts are embedded as UTF-8, widened here and handed to the script runner.
 */
#include "com/ComModule.h"

#include <memory>
#include <new>

#include "com/ComCategories.h"
#include "com/ComObjectRoot.h"
#include "com/ComPtr.h"
#include "com/ComTypeLib.h"
#include "com/LastError.h"
#include "com/ModulePath.h"
#include "com/ReturnIfFailed.h"
#include "com/WideText.h"

CComModule g_module;

HRESULT CComModule::Init(ComClassEntry* entries, size_t count, HINSTANCE instance,
                         const GUID* libid, bool hasTypeLib) {
  m_hasTypeLib = hasTypeLib;
  m_entries = entries;
  m_entryCount = count;
  m_instance = instance;
  if (libid) m_libid = *libid;
  // A failure here is returned only after the start hooks have run, so each hook's start call
  // happens either way.
  const HRESULT hr = m_classTableLock.Init();
  for (size_t i = 0; i < m_entryCount; ++i) {
    if (m_entries[i].objectMain) m_entries[i].objectMain(true);
  }
  return hr;
}

void CComModule::Term() {
  for (size_t i = 0; i < m_entryCount; ++i) {
    ComClassEntry& entry = m_entries[i];
    ComPtr<IUnknown> cached;
    // The slot is emptied before the release, so code run by that release finds no pointer to a
    // dying object in the entry.
    cached.Attach(entry.classObject.exchange(nullptr));
    cached.Reset();
    if (entry.objectMain) entry.objectMain(false);
  }
  m_classTableLock.Term();
}

// If two entries carry the same CLSID, the first one wins.
ComClassEntry* CComModule::Find(REFCLSID clsid) const {
  for (size_t i = 0; i < m_entryCount; ++i) {
    if (InlineIsEqualGUID(clsid, *m_entries[i].clsid)) return &m_entries[i];
  }
  return nullptr;
}

HRESULT CComModule::GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  ComClassEntry* entry = Find(clsid);
  if (!entry) return CLASS_E_CLASSNOTAVAILABLE;

  // Acquire pairs with the release store below: a thread that sees the pointer without taking the
  // lock also sees the object fully built.
  IUnknown* classObject = entry->classObject.load(std::memory_order_acquire);
  if (!classObject) {
    if (!m_classTableLock.IsInitialized()) return E_OUTOFMEMORY;
    CritSecLock hold(m_classTableLock);
    // Another thread may have filled the slot while this one waited for the lock; without a second
    // look, its object would be overwritten and its reference lost.
    classObject = entry->classObject.load(std::memory_order_acquire);
    if (!classObject) {
      HRESULT hr = entry->createClassObject(entry->createInstance, IID_IUnknown,
                                            reinterpret_cast<void**>(&classObject));
      // Only S_OK with an object fills the cache; on anything else, what the
      // creator wrote is not ours, and the cache stays empty: asked for
      // again next time.
      if (hr != S_OK || !classObject) return hr != S_OK ? CreationFailure(hr) : E_UNEXPECTED;
      // The creator's reference becomes the cache's own, and Term gives it back.
      entry->classObject.store(classObject, std::memory_order_release);
    }
  }
  // For a CComObjectCached the cache accounts for a count of 1, so the first caller's reference
  // makes it 2 and takes a module lock.
  return classObject->QueryInterface(riid, ppv);
}

HRESULT CComModule::RegisterServer() {
  for (size_t i = 0; i < m_entryCount; ++i) {
    const ComClassEntry& entry = m_entries[i];
    RETURN_IF_FAILED(entry.updateRegistry ? entry.updateRegistry(true) : S_OK);
    RETURN_IF_FAILED(RegisterImplementedCategories(*entry.clsid, entry.implementedCategories,
                                                   entry.implementedCategoryCount, true));
  }
  return m_hasTypeLib ? RegisterModuleTypeLib(m_instance, m_perUser) : S_OK;
}

HRESULT CComModule::UnregisterServer() {
  for (size_t i = 0; i < m_entryCount; ++i) {
    const ComClassEntry& entry = m_entries[i];
    // The categories lie under the class's CLSID key, and the script runner keeps a key without
    // ForceRemove while subkeys remain, so they go first.
    RETURN_IF_FAILED(RegisterImplementedCategories(*entry.clsid, entry.implementedCategories,
                                                   entry.implementedCategoryCount, false));
    RETURN_IF_FAILED(entry.updateRegistry ? entry.updateRegistry(false) : S_OK);
  }
  return m_hasTypeLib ? UnregisterModuleTypeLib(m_instance, m_perUser) : S_OK;
}

HRESULT CComModule::UpdateRegistryFromResource(UINT id, bool doRegister,
                                               const RegistryReplacement* extra,
                                               size_t extraCount) {
  HRSRC found = FindResourceW(m_instance, MAKEINTRESOURCEW(id), L"REGISTRY");
  if (!found) return LastErrorResult();
  HGLOBAL loaded = LoadResource(m_instance, found);
  const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (!bytes) return LastErrorResult();
  int size = static_cast<int>(SizeofResource(m_instance, found));
  if (size >= 3 && bytes[0] == '\xEF' && bytes[1] == '\xBB' && bytes[2] == '\xBF') {
    bytes += 3;  // the UTF-8 mark
    size -= 3;
  }

  const int length = MultiByteToWideChar(CP_UTF8, 0, bytes, size, nullptr, 0);
  // A resource holding just the three-byte mark leaves size 0, which also converts to length 0;
  // that is an empty script, not an error.
  if (size > 0 && length == 0) return LastErrorResult();
  WideText script;
  if (!script.Reserve(static_cast<size_t>(length))) return E_OUTOFMEMORY;
  MultiByteToWideChar(CP_UTF8, 0, bytes, size, script.Data(), length);
  script.SetLength(static_cast<size_t>(length));

  ModulePath path;
  RETURN_IF_FAILED(path.Read(m_instance));
  std::unique_ptr<RegistryReplacement[]> replacements(
      new (std::nothrow) RegistryReplacement[extraCount + 1]);
  if (!replacements) return E_OUTOFMEMORY;
  // The script runner takes the first matching name, so an extra replacement also called MODULE
  // cannot override this one. With two extras the array holds three entries, the extras at 1 and
  // 2.
  replacements[0] = {L"MODULE", path.Get()};
  for (size_t i = 0; i < extraCount; ++i) replacements[i + 1] = extra[i];
  return RunRegistryScript(script.Get(), replacements.get(), extraCount + 1, doRegister);
}
