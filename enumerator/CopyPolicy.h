#pragma once
// _TavCopyBSTR: how the enumerator empties, copies and frees its elements.
#include <windows.h>
#include <oleauto.h>

class _TavCopyBSTR {
 public:
  static void init(BSTR* slot) { *slot = nullptr; }
  // A new string with the source's text up to its first null. A null source
  // copies as null: there is no text to run out of memory for.
  static HRESULT copy(BSTR* to, const BSTR* from) {
    if (!*from) {
      *to = nullptr;
      return S_OK;
    }
    *to = SysAllocString(*from);
    return *to ? S_OK : E_OUTOFMEMORY;
  }
  static void destroy(BSTR* slot) { SysFreeString(*slot); }
};
