#include "simulator/Folders.h"

#include "simulator/Failure.h"

namespace {

// The value of an environment variable; S_FALSE when it is unset or empty.
HRESULT ReadVariable(const wchar_t* name, WideText* out) {
  out->Clear();
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  while (size > 1) {
    if (!out->Reserve(size)) return E_OUTOFMEMORY;
    const DWORD got = GetEnvironmentVariableW(name, out->Data(), size);
    if (got < size) {
      out->SetLength(got);
      return got ? S_OK : S_FALSE;
    }
    size = got;  // the value grew in between: try again with its new size
  }
  return S_FALSE;
}

void DropTrailingSeparators(WideText* path) {
  size_t length = path->Length();
  const wchar_t* text = path->Get();
  while (length > 1 && (text[length - 1] == L'\\' || text[length - 1] == L'/')) --length;
  path->Truncate(length);
}

// The folder that holds this module (the DLL, or the program it is linked into).
HRESULT ModuleFolder(WideText* out) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&ModuleFolder), &module)) {
    return LastErrorResult();
  }
  for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
    out->Clear();
    if (!out->Reserve(size)) return E_OUTOFMEMORY;
    const DWORD got = GetModuleFileNameW(module, out->Data(), size);
    if (got == 0) return LastErrorResult();
    if (got < size) {
      size_t length = got;
      while (length && out->Data()[length - 1] != L'\\' && out->Data()[length - 1] != L'/') {
        --length;
      }
      out->SetLength(length ? length - 1 : 0);
      return S_OK;
    }
  }
  return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
}

HRESULT TemporaryFolder(WideText* out) {
  out->Clear();
  if (!out->Reserve(MAX_PATH + 1)) return E_OUTOFMEMORY;
  const DWORD got = GetTempPathW(MAX_PATH + 1, out->Data());
  if (got == 0 || got > MAX_PATH) return LastErrorResult();
  out->SetLength(got);
  return S_OK;
}

}  // namespace

void AppendPathPart(WideText* path, const wchar_t* name) { path->Append(L'\\').Append(name); }

HRESULT DataFolder(WideText* out) {
  HRESULT hr = ReadVariable(kDataVariable, out);
  if (hr == S_FALSE) {
    hr = ModuleFolder(out);
    if (SUCCEEDED(hr)) AppendPathPart(out, kDefaultDataFolder);
  }
  if (FAILED(hr)) return hr;
  DropTrailingSeparators(out);
  return out->Ok() ? S_OK : E_OUTOFMEMORY;
}

HRESULT StorageFolder(WideText* out) {
  HRESULT hr = ReadVariable(kStorageVariable, out);
  if (hr == S_FALSE) {
    hr = ReadVariable(L"LOCALAPPDATA", out);
    if (hr == S_FALSE) hr = TemporaryFolder(out);
    if (SUCCEEDED(hr)) {
      DropTrailingSeparators(out);
      AppendPathPart(out, L"tavsim");
    }
  }
  if (FAILED(hr)) return hr;
  DropTrailingSeparators(out);
  return out->Ok() ? S_OK : E_OUTOFMEMORY;
}
