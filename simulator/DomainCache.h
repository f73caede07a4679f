#pragma once
// What a controller parsed of its domain files, kept so that a command on an
// unchanged domain reads no file.
//
// A parse is kept under the file's key: the path it was opened by, its
// identity there (the file index), its size and its last-write time, all
// read from the open handle before its bytes. Any write by any process moves
// the last-write time to the file system's clock at that write; a file
// replaced by rename, or deleted and made again, has another index, or got
// its bytes after the file it replaced was read, so its time is later again.
// The one gap is a second write within the same timestamp tick as the first,
// which leaves the key as it was. So a parse is trusted on its key alone only
// when the file's time lies well before the moment its bytes were read (more
// than kTimestampSlack, which covers the coarsest clock of a local file
// system: two seconds): a write after that read cannot have that time. Until
// then the parse keeps the bytes it came from, and every use reads the file
// again and compares; equal bytes need no new parse, and a compare made late
// enough makes the parse trusted. What this cannot see is a last-write time
// set back by hand to exactly the kept one, with the size unchanged.
//
// The path stands for the volume: a domain file is a plain name in one of
// the controller's two folders, and asking for the volume's serial number
// costs as much as the rest of a command.
#include <windows.h>

#include <new>

#include "com/Bytes.h"
#include "com/ComPtr.h"
#include "com/SrwLock.h"
#include "com/WideText.h"
#include "simulator/TypeList.h"

// A domain's parsed contents, shared by the cache and the commands that use
// it, and never changed once made.
class ParsedDomain {
 public:
  static ParsedDomain* Create() { return new (std::nothrow) ParsedDomain(); }
  ULONG AddRef() { return InterlockedIncrement(&m_refs); }
  ULONG Release();

  TypeList list;

 private:
  ParsedDomain() = default;
  ~ParsedDomain() = default;
  volatile LONG m_refs = 0;
};

// What identifies a file's contents, and when it was looked at.
struct FileSnapshot {
  const wchar_t* path = nullptr;  // as opened; the caller's, for as long as the snapshot is used
  ULONGLONG index = 0;
  ULONGLONG size = 0;
  ULONGLONG lastWrite = 0;  // 100 ns units, as FILETIME
  ULONGLONG takenAt = 0;    // the system time just before the key was read
};

class DomainCache {
 public:
  static constexpr ULONGLONG kTimestampSlack = 2ull * 10000000ull;  // 2 s in 100 ns units
  static constexpr int kEntries = 8;  // the files most recently used
  // What the entries may hold together, their names and kept bytes: a few
  // of the largest domains (16 MiB files) would otherwise fill a 32-bit
  // process. A parse larger than this alone is not kept.
  static constexpr size_t kBudgetBytes = 64u << 20;

  DomainCache() = default;
  DomainCache(const DomainCache&) = delete;
  DomainCache& operator=(const DomainCache&) = delete;

  // Takes the key of the file open as `file` by `path` (not yet read) into
  // `*snapshot`, and sets `*out` to its trusted parse if there is one.
  HRESULT Find(HANDLE file, const wchar_t* path, FileSnapshot* snapshot, ComPtr<ParsedDomain>* out);
  // After a Find without a parse: true, with `*out` set, when `bytes` (the
  // file's, read after that Find) equal those of the parse kept under the
  // same key.
  bool Confirm(const FileSnapshot& snapshot, const Bytes& bytes, ComPtr<ParsedDomain>* out);
  // Keeps `parsed`, made from `*bytes`, under `snapshot`'s key; takes the
  // bytes while it cannot trust the key alone, within kBudgetBytes.
  // E_OUTOFMEMORY, with nothing kept, when memory runs out.
  HRESULT Keep(const FileSnapshot& snapshot, Bytes* bytes, ParsedDomain* parsed);

 private:
  struct Entry {
    WideText path;
    FileSnapshot key;  // its path is the entry's own
    ComPtr<ParsedDomain> parsed;
    Bytes bytes;          // kept only while the key alone is not trusted
    bool trusted = false;
    ULONGLONG lastUse = 0;
  };

  static size_t Cost(const Entry& entry) {
    return entry.parsed ? entry.parsed->list.packed.Length() * sizeof(wchar_t) + entry.bytes.Size()
                        : 0;
  }
  // Empties the entries used longest ago until `cost` more fits.
  void MakeRoom(size_t cost, const Entry* keep);

  static bool Trusted(const FileSnapshot& snapshot) {
    return snapshot.lastWrite + kTimestampSlack < snapshot.takenAt;
  }
  // The entry of the same path, and the one whose file, size and time are
  // also the same; null when there is none.
  Entry* SamePath(const FileSnapshot& snapshot);
  Entry* Matching(const FileSnapshot& snapshot);

  SrwLock m_lock;
  Entry m_entries[kEntries];
  ULONGLONG m_uses = 0;
};
