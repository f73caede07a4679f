// The few owning types that a C++ client of Kelvane needs, and a way to say
// what went wrong. Each owner frees what it holds exactly once, so the
// examples never call Release or SysFreeString by hand.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <utility>

#include "kelvane.h"

namespace client {

// COM for the lifetime of a scope: CoInitializeEx, then CoUninitialize.
class Apartment {
 public:
  explicit Apartment(DWORD model) : hr_(CoInitializeEx(nullptr, model)) {}
  ~Apartment() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;
  HRESULT Result() const { return hr_; }

 private:
  HRESULT hr_;
};

// One counted reference to an interface.
template <class T>
class Ptr {
 public:
  Ptr() = default;
  ~Ptr() { Reset(); }
  Ptr(Ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  Ptr& operator=(Ptr&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  Ptr(const Ptr&) = delete;
  Ptr& operator=(const Ptr&) = delete;

  T* operator->() const { return p_; }
  T* Get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For an [out] parameter: whatever was held is released first.
  T** Receive() {
    Reset();
    return &p_;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }
  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  // Another interface of the same object, or an empty Ptr.
  template <class U>
  Ptr<U> As(const IID& iid) const {
    Ptr<U> other;
    if (p_) p_->QueryInterface(iid, other.ReceiveVoid());
    return other;
  }

 private:
  T* p_ = nullptr;
};

// One BSTR, freed with SysFreeString. Null means "no text".
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const wchar_t* text) : s_(text ? SysAllocString(text) : nullptr) {}
  ~Bstr() { SysFreeString(s_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;

  BSTR Get() const { return s_; }
  // For an [out] BSTR, which the callee allocates and the caller frees.
  BSTR* Receive() {
    SysFreeString(s_);
    s_ = nullptr;
    return &s_;
  }

 private:
  BSTR s_ = nullptr;
};

// Text for people: UTF-16 from COM, UTF-8 on the console or in a pipe.
inline void Print(std::FILE* to, const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return;
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], size, nullptr, nullptr);
  std::fwrite(utf8.data(), 1, utf8.size() - 1, to);  // without the null
}

// The symbolic name of the results that Kelvane gives, or "".
inline const char* ResultName(HRESULT hr) {
  switch (hr) {
    case S_OK: return "S_OK";
    case S_FALSE: return "S_FALSE";
    case E_NOTIMPL: return "E_NOTIMPL";
    case E_NOINTERFACE: return "E_NOINTERFACE";
    case E_POINTER: return "E_POINTER";
    case E_ABORT: return "E_ABORT";
    case E_FAIL: return "E_FAIL";
    case E_UNEXPECTED: return "E_UNEXPECTED";
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    case E_INVALIDARG: return "E_INVALIDARG";
    case REGDB_E_CLASSNOTREG: return "REGDB_E_CLASSNOTREG";
    case CO_E_CLASSSTRING: return "CO_E_CLASSSTRING";
    default: return "";
  }
}

// "0x80070057 E_INVALIDARG", or just the number when it has no name here.
inline std::string ResultText(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  std::string result(text);
  if (*ResultName(hr)) result.append(" ").append(ResultName(hr));
  return result;
}

// "what failed: 0x80070057 E_INVALIDARG" and the object's error trace, which
// names what went wrong and every place that passed the failure up.
inline void ReportFailure(const char* what, HRESULT hr, IUnknown* object) {
  std::fprintf(stderr, "%s failed: %s\n", what, ResultText(hr).c_str());
  if (!object) return;
  Ptr<ITavHelperBase> helper;
  if (FAILED(object->QueryInterface(IID_ITavHelperBase, helper.ReceiveVoid()))) return;
  Bstr trace;
  helper->GetLastErrorInfo(trace.Receive());
  std::fputs("error trace: ", stderr);
  Print(stderr, trace.Get() ? trace.Get() : L"(none)");
  std::fputs("\n", stderr);
}

// A new Kelvane object, found by its ProgID, tied to `url` by Init.
inline HRESULT OpenDomain(const wchar_t* url, Ptr<IKelvane>* kelvane) {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(L"Kelvane.Kelvane", &clsid);
  if (FAILED(hr)) {
    ReportFailure("CLSIDFromProgID(\"Kelvane.Kelvane\")", hr, nullptr);
    return hr;
  }
  // In process when this program is 32-bit, like the DLL; in the
  // surrogate's process when it is 64-bit.
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IKelvane,
                        kelvane->ReceiveVoid());
  if (FAILED(hr)) {
    ReportFailure("CoCreateInstance", hr, nullptr);
    return hr;
  }
  Bstr urlText(url);
  hr = (*kelvane)->Init(urlText.Get());
  if (FAILED(hr)) ReportFailure("Init", hr, kelvane->Get());
  return hr;
}

// The wide command line, freed at the end of the scope.
class Arguments {
 public:
  Arguments() : argv_(CommandLineToArgvW(GetCommandLineW(), &argc_)) {}
  ~Arguments() { LocalFree(argv_); }
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;
  int Count() const { return argv_ ? argc_ : 0; }
  const wchar_t* operator[](int i) const { return argv_[i]; }

 private:
  int argc_ = 0;
  wchar_t** argv_;
};

}  // namespace client
