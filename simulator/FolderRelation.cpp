#include "simulator/FolderRelation.h"

#include <cwchar>

#include "com/ScopedHandle.h"
#include "simulator/WideText.h"

namespace {

struct FolderIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const FolderIdentity& o) const {
    return volume == o.volume && indexHigh == o.indexHigh && indexLow == o.indexLow;
  }
};

bool IdentityOf(const wchar_t* path, FolderIdentity* out) {
  // Opened for no access at all: only to ask who it is.
  ScopedHandle folder(CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!folder || !GetFileInformationByHandle(folder.Get(), &info)) return false;
  out->volume = info.dwVolumeSerialNumber;
  out->indexHigh = info.nFileIndexHigh;
  out->indexLow = info.nFileIndexLow;
  return true;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool TextuallyInside(const wchar_t* inner, const wchar_t* outer) {
  const size_t outerLength = wcslen(outer);
  if (wcslen(inner) < outerLength || outerLength > 0x7FFFFFFF) return false;
  const int length = static_cast<int>(outerLength);
  if (CompareStringOrdinal(inner, length, outer, length, TRUE) != CSTR_EQUAL) return false;
  return inner[outerLength] == L'\0' || IsSeparator(inner[outerLength]) ||
         (outerLength && IsSeparator(outer[outerLength - 1]));
}

// Drops the last part of `path` ("C:\a\b" to "C:\a", "C:\a" to "C:\");
// false when there is no part left to drop.
bool ToParent(WideText* path) {
  size_t length = path->Length();
  const wchar_t* text = path->Get();
  while (length && IsSeparator(text[length - 1])) --length;
  while (length && !IsSeparator(text[length - 1])) --length;
  if (length == 0) return false;
  // Keep the separator of a drive's root, drop any other.
  const bool driveRoot = length == 3 && text[1] == L':';
  const size_t parent = driveRoot ? length : length - 1;
  if (parent == 0 || parent >= path->Length()) return false;
  path->Truncate(parent);
  return true;
}

}  // namespace

HRESULT IsSameOrInside(const wchar_t* inner, const wchar_t* outer, bool* inside) {
  *inside = TextuallyInside(inner, outer);
  FolderIdentity target;
  // A folder that is not there has nothing inside it.
  if (*inside || !IdentityOf(outer, &target)) return S_OK;
  WideText walk;
  walk.Append(inner);
  if (!walk.Ok()) return E_OUTOFMEMORY;
  do {
    FolderIdentity here;
    if (IdentityOf(walk.Get(), &here) && here == target) {
      *inside = true;
      return S_OK;
    }
  } while (ToParent(&walk));
  return S_OK;
}
