#pragma once
// A BSTR of any byte length, odd ones included (SysAllocStringByteLen),
// made and freed past the allocation seam, which counts only the strings of
// SysAllocString and SysAllocStringLen: the string leaves the seam's count
// as it was.
#include <windows.h>
#include <oleauto.h>

class ByteLengthBstr {
 public:
  ByteLengthBstr(const char* bytes, UINT length) : m_text(Real<Alloc>("SysAllocStringByteLen")(bytes, length)) {}
  ~ByteLengthBstr() { Real<Free>("SysFreeString")(m_text); }
  ByteLengthBstr(const ByteLengthBstr&) = delete;
  ByteLengthBstr& operator=(const ByteLengthBstr&) = delete;
  BSTR Get() const { return m_text; }

 private:
  typedef BSTR(WINAPI* Alloc)(LPCSTR, UINT);
  typedef void(WINAPI* Free)(BSTR);
  template <class F>
  static F Real(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"oleaut32.dll"), name)));
  }

  BSTR m_text;
};
