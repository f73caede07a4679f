#pragma once
// LoadedServer: the built kelvane.dll, loaded for one test and unloaded when
// it goes, with its four exports. Its imports of the string allocator and of
// the critical-section call are pointed at this program's allocation seam, so
// that live strings are counted on both sides of the module boundary and
// seam::FailAt reaches the DLL's allocations too (its nothrow new stays its
// own).
#include <windows.h>
#include <objbase.h>

#include <string>

// The built files, as this program under Wine names them.
std::wstring KelvaneDllPath();
std::wstring KelvaneTlbPath();

// Points a loaded kelvane.dll's string-allocator and critical-section imports
// at this program's seam; false if one of them is not there.
bool PointImportsAtSeam(HMODULE kelvane);

class LoadedServer {
 public:
  LoadedServer();
  // Unloads the DLL; a test must have released everything by then.
  ~LoadedServer();
  LoadedServer(const LoadedServer&) = delete;
  LoadedServer& operator=(const LoadedServer&) = delete;

  bool Loaded() const { return module_ != nullptr; }
  HMODULE Module() const { return module_; }

  HRESULT CanUnloadNow() const { return canUnloadNow_(); }
  HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) const {
    return getClassObject_(clsid, riid, ppv);
  }
  // The class object of CLSID_Kelvane.
  HRESULT GetFactory(IClassFactory** factory) const;

 private:
  HMODULE module_ = nullptr;
  HRESULT(STDAPICALLTYPE* canUnloadNow_)() = nullptr;
  HRESULT(STDAPICALLTYPE* getClassObject_)(REFCLSID, REFIID, void**) = nullptr;
};
