#include "simulator/DomainCache.h"

#include <winternl.h>

#include <cwchar>

#include "com/LastError.h"

namespace {

ULONGLONG Join(DWORD high, DWORD low) { return (static_cast<ULONGLONG>(high) << 32) | low; }

ULONGLONG Now() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return Join(now.dwHighDateTime, now.dwLowDateTime);
}

}  // namespace

ULONG ParsedDomain::Release() {
  const ULONG refs = InterlockedDecrement(&m_refs);
  if (refs == 0) delete this;
  return refs;
}

DomainCache::Entry* DomainCache::SamePath(const FileSnapshot& snapshot) {
  for (Entry& entry : m_entries) {
    if (entry.parsed && wcscmp(entry.path.Get(), snapshot.path) == 0) return &entry;
  }
  return nullptr;
}

DomainCache::Entry* DomainCache::Matching(const FileSnapshot& snapshot) {
  Entry* entry = SamePath(snapshot);
  if (entry && entry->key.index == snapshot.index && entry->key.size == snapshot.size &&
      entry->key.lastWrite == snapshot.lastWrite) {
    return entry;
  }
  return nullptr;
}

HRESULT DomainCache::Find(HANDLE file, const wchar_t* path, FileSnapshot* snapshot,
                          ComPtr<ParsedDomain>* out) {
  out->Reset();
  // The clock first: a write after this moment cannot leave the file an
  // older time than the one about to be read (see the header).
  snapshot->takenAt = Now();
  snapshot->path = path;
  // Each from its own cheap query: the one call that gives them all also
  // asks for the volume's serial number, which costs far more.
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic)) ||
      !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof(standard))) {
    return LastErrorResult();
  }
  FILE_INTERNAL_INFORMATION internal;
  IO_STATUS_BLOCK status;
  const NTSTATUS result =
      NtQueryInformationFile(file, &status, &internal, sizeof(internal), FileInternalInformation);
  if (!NT_SUCCESS(result)) return HRESULT_FROM_NT(result);
  snapshot->index = static_cast<ULONGLONG>(internal.IndexNumber.QuadPart);
  snapshot->size = static_cast<ULONGLONG>(standard.EndOfFile.QuadPart);
  snapshot->lastWrite = static_cast<ULONGLONG>(basic.LastWriteTime.QuadPart);
  ExclusiveLock lock(m_lock);
  Entry* entry = Matching(*snapshot);
  if (entry && entry->trusted) {
    entry->lastUse = ++m_uses;
    *out = entry->parsed;
  }
  return S_OK;
}

bool DomainCache::Confirm(const FileSnapshot& snapshot, const Bytes& bytes,
                          ComPtr<ParsedDomain>* out) {
  ExclusiveLock lock(m_lock);
  Entry* entry = Matching(snapshot);
  if (!entry || !(entry->trusted || entry->bytes.SameAs(bytes))) return false;
  // These bytes were read after `snapshot` was taken: if that was late
  // enough, the key alone now tells.
  if (!entry->trusted && Trusted(snapshot)) {
    entry->trusted = true;
    entry->bytes.Free();
  }
  entry->lastUse = ++m_uses;
  *out = entry->parsed;
  return true;
}

void DomainCache::MakeRoom(size_t cost, const Entry* keep) {
  for (;;) {
    size_t used = 0;
    Entry* oldest = nullptr;
    for (Entry& entry : m_entries) {
      if (&entry == keep || !entry.parsed) continue;
      used += Cost(entry);
      if (!oldest || entry.lastUse < oldest->lastUse) oldest = &entry;
    }
    if (!oldest || used + cost <= kBudgetBytes) return;
    oldest->parsed.Reset();
    oldest->bytes.Free();
    oldest->lastUse = 0;
  }
}

HRESULT DomainCache::Keep(const FileSnapshot& snapshot, Bytes* bytes, ParsedDomain* parsed) {
  ExclusiveLock lock(m_lock);
  const size_t cost = parsed->list.packed.Length() * sizeof(wchar_t) +
                     (Trusted(snapshot) ? 0 : bytes->Size());
  if (cost > kBudgetBytes) return S_OK;
  // One entry a path: a newer parse of what it holds replaces the older;
  // otherwise the entry used longest ago (one never used has use 0).
  Entry* entry = SamePath(snapshot);
  if (!entry) {
    entry = &m_entries[0];
    for (Entry& candidate : m_entries) {
      if (candidate.lastUse < entry->lastUse) entry = &candidate;
    }
    entry->path.Restart();
    entry->path.Append(snapshot.path);
    if (!entry->path.Ok()) {
      entry->parsed.Reset();
      entry->bytes.Free();
      entry->lastUse = 0;
      return E_OUTOFMEMORY;
    }
  }
  MakeRoom(cost, entry);
  entry->key = snapshot;
  entry->key.path = entry->path.Get();
  entry->parsed = parsed;
  entry->trusted = Trusted(snapshot);
  entry->bytes.Free();
  if (!entry->trusted) entry->bytes.Swap(*bytes);
  entry->lastUse = ++m_uses;
  return S_OK;
}
