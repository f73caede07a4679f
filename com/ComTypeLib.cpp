#include "com/ComTypeLib.h"

#include "com/ComPtr.h"
#include "com/GuidText.h"
#include "com/ModulePath.h"
#include "com/ReturnIfFailed.h"
#include "com/ScopedBstr.h"
#include "com/ScopedRegKey.h"
#include "com/WideText.h"

namespace {

typedef HRESULT(WINAPI* RegisterForUserFn)(ITypeLib*, OLECHAR*, OLECHAR*);
typedef HRESULT(WINAPI* UnregisterForUserFn)(REFGUID, WORD, WORD, LCID, SYSKIND);

template <class F>
F PerUserFunction(bool perUser, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(FindPerUserTypeLibFunction(perUser, name)));
}

// A copy of a library's attributes; the library's own block goes back at once.
HRESULT ReadLibAttributes(ITypeLib* typeLib, TLIBATTR* copy) {
  TLIBATTR* attr = nullptr;
  RETURN_IF_FAILED(typeLib->GetLibAttr(&attr));
  *copy = *attr;
  typeLib->ReleaseTLibAttr(attr);
  return S_OK;
}

// Whether TypeLib\{libid}\<major>.<minor> is there: S_OK, S_FALSE when it is
// not, a failure when that cannot be told. Per-user registrations live in
// the user's own classes.
HRESULT RegisteredVersionPresence(REFGUID libid, WORD major, WORD minor, bool perUser) {
  WideText path;
  path.Append(perUser ? L"Software\\Classes\\" : L"").Append(L"TypeLib\\").Append(GuidText(libid).Get());
  path.Append(L'\\').AppendHex(major).Append(L'.').AppendHex(minor);
  if (!path.Ok()) return E_OUTOFMEMORY;
  return RegistryKeyPresence(perUser ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT, path.Get());
}

HRESULT Load(HMODULE module, ModulePath* path, ITypeLib** typeLib) {
  RETURN_IF_FAILED(path->Read(module));
  // The module's path alone names its first library, TYPELIB 1.
  return LoadTypeLibEx(path->Get(), REGKIND_NONE, typeLib);
}

}  // namespace

size_t HelpDirectoryLength(const wchar_t* helpFile) {
  if (!helpFile) return 0;
  size_t length = 0;
  for (size_t i = 0; helpFile[i]; ++i) {
    if (helpFile[i] == L'\\' || helpFile[i] == L'/' || helpFile[i] == L':') length = i + 1;
  }
  return length;
}

FARPROC FindPerUserTypeLibFunction(bool perUser, const char* name) {
  if (!perUser) return nullptr;
  HMODULE oleaut = GetModuleHandleW(L"OLEAUT32.DLL");
  return oleaut ? GetProcAddress(oleaut, name) : nullptr;
}

HRESULT LoadModuleTypeLib(HMODULE module, ITypeLib** typeLib) {
  ModulePath path;
  return Load(module, &path, typeLib);
}

HRESULT RegisterModuleTypeLib(HMODULE module, bool perUser) {
  ModulePath path;
  ComPtr<ITypeLib> typeLib;
  RETURN_IF_FAILED(Load(module, &path, typeLib.Receive()));

  ScopedBstr helpFile;
  WideText helpDir;
  if (SUCCEEDED(typeLib->GetDocumentation(-1, nullptr, nullptr, nullptr, helpFile.Receive()))) {
    const size_t length = HelpDirectoryLength(helpFile.Get());
    if (length > 0 && !helpDir.Append(helpFile.Get(), length).Ok()) return E_OUTOFMEMORY;
  }
  // No folder of its own: the library's registration names none.
  OLECHAR* helpFolder = helpDir.Length() ? helpDir.Data() : nullptr;

  OLECHAR* fullPath = const_cast<OLECHAR*>(path.Get());
  if (auto forUser = PerUserFunction<RegisterForUserFn>(perUser, "RegisterTypeLibForUser")) {
    return forUser(typeLib.Get(), fullPath, helpFolder);
  }
  return RegisterTypeLib(typeLib.Get(), fullPath, helpFolder);
}

HRESULT UnregisterModuleTypeLib(HMODULE module, bool perUser) {
  ComPtr<ITypeLib> typeLib;
  RETURN_IF_FAILED(LoadModuleTypeLib(module, typeLib.Receive()));
  TLIBATTR attr;
  RETURN_IF_FAILED(ReadLibAttributes(typeLib.Get(), &attr));
  auto forUser = PerUserFunction<UnregisterForUserFn>(perUser, "UnRegisterTypeLibForUser");
  // A library whose version is no longer registered counts as removed (the
  // system would call that an invalid argument); a registered one that
  // cannot be removed still fails.
  if (RegisteredVersionPresence(attr.guid, attr.wMajorVerNum, attr.wMinorVerNum,
                                forUser != nullptr) == S_FALSE) {
    return S_OK;
  }
  if (forUser) return forUser(attr.guid, attr.wMajorVerNum, attr.wMinorVerNum, attr.lcid, attr.syskind);
  return UnRegisterTypeLib(attr.guid, attr.wMajorVerNum, attr.wMinorVerNum, attr.lcid, attr.syskind);
}
