// typelib_dump PATH: every field of a type library that a client or a
// marshaler can see, one line each, in typeinfo order, so that two builds of
// the library compare as text. The library's build stamp is left out.
#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <string>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"

namespace {

// What ITypeInfo lends out comes back through the matching Release call.
template <class T, void (STDMETHODCALLTYPE ITypeInfo::*Give)(T*)>
class Lent {
 public:
  // The type info is borrowed without a reference of its own, so it must outlive this object.
  explicit Lent(ITypeInfo* info) : m_info(info) {}
  ~Lent() {
    // When the getter fails and hands out nothing, m_p is still null and there is nothing to give
    // back.
    if (m_p) (m_info->*Give)(m_p);
  }
  // A copy would give the same description back twice.
  Lent(const Lent&) = delete;
  Lent& operator=(const Lent&) = delete;
  T** Receive() { return &m_p; }
  T* operator->() const { return m_p; }
  T* Get() const { return m_p; }

 private:
  ITypeInfo* m_info;
  T* m_p = nullptr;
};
using TypeAttr = Lent<TYPEATTR, &ITypeInfo::ReleaseTypeAttr>;
using FuncDesc = Lent<FUNCDESC, &ITypeInfo::ReleaseFuncDesc>;
using VarDesc = Lent<VARDESC, &ITypeInfo::ReleaseVarDesc>;

// A null string prints as <null>, which keeps it apart from an empty one. Each UTF-16 unit from
// 128 up becomes one question mark, so the output is plain ASCII whatever the locale.
std::string Narrow(const wchar_t* text) {
  if (!text) return "<null>";
  std::string out;
  for (; *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
  return out;
}

// The text form takes 38 characters with its braces, plus the terminating null, so 40 are enough.
std::string Guid(const GUID& guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return Narrow(text);
}

// An HREFTYPE is a handle that means something only to the type info it came from, so the name of
// the type it leads to is printed instead of the number.
std::string RefName(ITypeInfo* info, HREFTYPE ref) {
  ComPtr<ITypeInfo> target;
  if (FAILED(info->GetRefTypeInfo(ref, target.Receive()))) return "<unresolved>";
  ScopedBstr name;
  target->GetDocumentation(MEMBERID_NIL, name.Receive(), nullptr, nullptr, nullptr);
  return Narrow(name.Get());
}

// vt decides which member of the description's union is valid. Pointers and arrays recurse into
// their element type, so a pointer to a pointer to VT_BSTR (8) comes out as vt8**.
std::string Type(ITypeInfo* info, const TYPEDESC& desc) {
  switch (desc.vt) {
    case VT_PTR: return Type(info, *desc.lptdesc) + "*";
    case VT_SAFEARRAY: return "SAFEARRAY(" + Type(info, *desc.lptdesc) + ")";
    case VT_USERDEFINED: return RefName(info, desc.hreftype);
    case VT_CARRAY: {
      std::string dims;
      for (USHORT i = 0; i < desc.lpadesc->cDims; ++i) {
        // The second number is the count of elements, not the upper bound: four elements starting
        // at 0 give [0:4].
        dims += "[" + std::to_string(desc.lpadesc->rgbounds[i].lLbound) + ":" +
                std::to_string(desc.lpadesc->rgbounds[i].cElements) + "]";
      }
      return Type(info, desc.lpadesc->tdescElem) + dims;
    }
    default: return "vt" + std::to_string(desc.vt);
  }
}

// The flags are the PARAMFLAG bits added up: an [out, retval] parameter shows 2 + 8 = 10.
std::string Element(ITypeInfo* info, const ELEMDESC& elem) {
  return Type(info, elem.tdesc) + " flags=" + std::to_string(elem.paramdesc.wParamFlags);
}

std::string Doc(ITypeInfo* info, MEMBERID id) {
  ScopedBstr name, help;
  DWORD context = 0;
  info->GetDocumentation(id, name.Receive(), help.Receive(), &context, nullptr);
  return Narrow(name.Get()) + " help=\"" + Narrow(help.Get()) + "\" context=" +
         std::to_string(context);
}

void DumpFunction(ITypeInfo* info, UINT index) {
  FuncDesc func(info);
  if (FAILED(info->GetFuncDesc(index, func.Receive()))) {
    std::printf("  func %u: <unreadable>\n", index);
    return;
  }
  std::printf("  func %u: %s memid=%ld kind=%d invoke=%d callconv=%d oVft=%d flags=%u returns %s\n",
              index, Doc(info, func->memid).c_str(), func->memid, func->funckind,
              func->invkind, func->callconv, func->oVft, func->wFuncFlags,
              Element(info, func->elemdescFunc).c_str());
  // GetNames puts the function's own name first and the parameters' names after it, and the caller
  // owns every string.
  BSTR names[32] = {};
  UINT count = 0;
  info->GetNames(func->memid, names, 32, &count);
  for (SHORT p = 0; p < func->cParams; ++p) {
    // Parameter p is therefore at p + 1. With a count of 3, parameters 0 and 1 have names and a
    // parameter 2 prints <noname>, as the value of a property put may.
    const UINT slot = static_cast<UINT>(p) + 1;
    std::printf("    param %d: %s %s\n", p, slot < count ? Narrow(names[slot]).c_str() : "<noname>",
                Element(info, func->lprgelemdescParam[p]).c_str());
  }
  // Each temporary owner frees its string at the end of its turn, so this has to follow the
  // printing.
  for (UINT i = 0; i < count; ++i) ScopedBstr owned(names[i]);
}

void DumpVariable(ITypeInfo* info, UINT index) {
  VarDesc var(info);
  if (FAILED(info->GetVarDesc(index, var.Receive()))) {
    std::printf("  var %u: <unreadable>\n", index);
    return;
  }
  // The value and the offset share a union, and only VAR_CONST makes the pointer valid. A VT_I4
  // constant of 2 reads "const vt3=2".
  std::string where = var->varkind == VAR_CONST
                          ? "const vt" + std::to_string(var->lpvarValue->vt) + "=" +
                                std::to_string(var->lpvarValue->lVal)
                          : "offset=" + std::to_string(var->oInst);
  std::printf("  var %u: %s memid=%ld kind=%d %s flags=%u type %s\n", index,
              Doc(info, var->memid).c_str(), var->memid, var->varkind, where.c_str(),
              var->wVarFlags, Element(info, var->elemdescVar).c_str());
}

void DumpTypeInfo(ITypeLib* lib, UINT index) {
  ComPtr<ITypeInfo> info;
  if (FAILED(lib->GetTypeInfo(index, info.Receive()))) {
    std::printf("typeinfo %u: <unreadable>\n", index);
    return;
  }
  // Declared after info, so it is destroyed first and the attributes go back while the type info
  // is still held.
  TypeAttr attr(info.Get());
  info->GetTypeAttr(attr.Receive());
  std::printf("typeinfo %u: %s\n", index, Doc(info.Get(), MEMBERID_NIL).c_str());
  std::printf("  kind=%d guid=%s flags=%u funcs=%u vars=%u impls=%u size=%lu align=%u vtbl=%u "
              "version=%u.%u\n",
              attr->typekind, Guid(attr->guid).c_str(), attr->wTypeFlags, attr->cFuncs,
              attr->cVars, attr->cImplTypes, attr->cbSizeInstance, attr->cbAlignment,
              attr->cbSizeVft, attr->wMajorVerNum, attr->wMinorVerNum);
  // tdescAlias has a meaning for an alias only.
  if (attr->typekind == TKIND_ALIAS) {
    std::printf("  alias of %s\n", Type(info.Get(), attr->tdescAlias).c_str());
  }
  // For a coclass these are its interfaces, for an interface the one it derives from.
  for (UINT i = 0; i < attr->cImplTypes; ++i) {
    HREFTYPE ref = 0;
    INT flags = 0;
    info->GetRefTypeOfImplType(i, &ref);
    info->GetImplTypeFlags(i, &flags);
    std::printf("  implements %s flags=%d\n", RefName(info.Get(), ref).c_str(), flags);
  }
  for (UINT i = 0; i < attr->cFuncs; ++i) DumpFunction(info.Get(), i);
  for (UINT i = 0; i < attr->cVars; ++i) DumpVariable(info.Get(), i);
}

}  // namespace

// Exits with 2 for wrong usage, 1 when the library cannot be loaded and 0 after a dump.
int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: typelib_dump PATH\n");
    return 2;
  }
  ComPtr<ITypeLib> lib;
  // REGKIND_NONE loads the library without registering it, so a dump leaves the registry alone.
  const HRESULT hr = LoadTypeLibEx(argv[1], REGKIND_NONE, lib.Receive());
  if (FAILED(hr)) {
    std::fprintf(stderr, "typelib_dump: LoadTypeLibEx failed: 0x%08lX\n",
                 static_cast<unsigned long>(hr));
    return 1;
  }
  TLIBATTR* attr = nullptr;
  lib->GetLibAttr(&attr);
  ScopedBstr name, help;
  // Index -1 asks for the documentation of the library itself.
  lib->GetDocumentation(-1, name.Receive(), help.Receive(), nullptr, nullptr);
  std::printf("library %s help=\"%s\" guid=%s lcid=%lu syskind=%d version=%u.%u flags=%u\n",
              Narrow(name.Get()).c_str(), Narrow(help.Get()).c_str(), Guid(attr->guid).c_str(),
              attr->lcid, attr->syskind, attr->wMajorVerNum, attr->wMinorVerNum,
              attr->wLibFlags);
  // The attributes belong to the library and go back only after their last use above.
  lib->ReleaseTLibAttr(attr);
  for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) DumpTypeInfo(lib.Get(), i);
  return 0;
}
