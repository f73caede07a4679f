#include "simulator/FolderRelation.h"

#include <cwchar>

#include "com/ReturnIfFailed.h"
#include "com/ScopedHandle.h"
#include "com/WideText.h"
#include "rules/PathSpelling.h"

namespace {

using rules::IsSeparator;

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

// The final path of the open file `handle`, without its "\\?\" prefix;
// S_FALSE when the file system cannot tell it.
HRESULT FinalPathOf(HANDLE handle, WideText* out) {
  DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
  for (int attempt = 0; size && attempt < 3; ++attempt) {
    WideText path;
    if (!path.Reserve(size)) return E_OUTOFMEMORY;
    const DWORD got = GetFinalPathNameByHandleW(handle, path.Data(), size, FILE_NAME_NORMALIZED);
    if (got == 0) break;
    if (got >= size) {  // renamed meanwhile into a longer path: ask again
      size = got;
      continue;
    }
    path.SetLength(got);
    const wchar_t* text = path.Get();
    out->Clear();
    const rules::PlainSpelling spelling = rules::WithoutLongPathPrefix(text, false);
    if (spelling.share) out->Append(L"\\\\");
    out->Append(text + spelling.skip);
    return out->Ok() ? S_OK : E_OUTOFMEMORY;
  }
  return S_FALSE;
}

// `path` as the file system names it: the final path of its longest part
// that exists, then the rest as given; `path` itself when no part exists or
// the file system cannot tell.
HRESULT FinalPath(const wchar_t* path, WideText* out) {
  WideText existing;
  existing.Append(path);
  if (!existing.Ok()) return E_OUTOFMEMORY;
  do {
    // Opened for no access at all: only to ask for its name.
    ScopedHandle folder(CreateFileW(existing.Get(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) continue;
    const HRESULT hr = FinalPathOf(folder.Get(), out);
    if (hr != S_OK) {
      if (FAILED(hr)) return hr;
      break;
    }
    const wchar_t* rest = path + existing.Length();
    if (out->Length() && IsSeparator(out->Get()[out->Length() - 1]) && IsSeparator(*rest)) ++rest;
    out->Append(rest);
    return out->Ok() ? S_OK : E_OUTOFMEMORY;
  } while (ToParent(&existing));
  out->Clear();
  out->Append(path);
  return out->Ok() ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT IsSameOrInside(const wchar_t* inner, const wchar_t* outer, bool* inside) {
  *inside = TextuallyInside(inner, outer);
  if (*inside) return S_OK;
  WideText finalInner;
  WideText finalOuter;
  RETURN_IF_FAILED(FinalPath(inner, &finalInner));
  RETURN_IF_FAILED(FinalPath(outer, &finalOuter));
  *inside = TextuallyInside(finalInner.Get(), finalOuter.Get());
  return S_OK;
}

HRESULT IsOpenFileInside(HANDLE file, const wchar_t* outer, bool* inside) {
  *inside = true;
  WideText finalFile;
  const HRESULT hr = FinalPathOf(file, &finalFile);
  if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
  WideText finalOuter;
  RETURN_IF_FAILED(FinalPath(outer, &finalOuter));
  *inside = TextuallyInside(finalFile.Get(), finalOuter.Get()) ||
            TextuallyInside(finalFile.Get(), outer);
  return S_OK;
}

HRESULT FolderOfOpenFile(HANDLE file, WideText* out) {
  const HRESULT hr = FinalPathOf(file, out);
  if (hr != S_OK) return hr;
  return ToParent(out) ? S_OK : S_FALSE;
}
