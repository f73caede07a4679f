// tavsim_probe: reaches the registered simulator through the COM run time,
// as Kelvane does, and prints what it answers. Used by check_module.sh.
//   tavsim_probe CONTROLLER URL   prints the InitController result, then the
//                                 TypeNames status and names and the binding
#include <windows.h>
#include <objbase.h>

#include <cstdio>

#include "kelvane.h"

namespace {

// The length -1 converts the terminator too, so the buffer is ready for fputs. Text that needs
// more than 4096 bytes with its terminator makes the conversion return 0, and nothing is printed.
void PrintUtf8(const wchar_t* text) {
  char buffer[4096];
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof(buffer), nullptr, nullptr);
  if (n > 0) std::fputs(buffer, stdout);
}

// Returns 1 only when the controller cannot be created. Later failures show in the printed codes
// while the result stays 0, so a caller has to read the output.
int Run(const wchar_t* name, const wchar_t* urlText) {
  ITavControllerObject* controller = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_TavControllerObject, nullptr, 23, IID_ITavControllerObject,
                                reinterpret_cast<void**>(&controller));
  std::printf("create 0x%08lX\n", static_cast<unsigned long>(hr));
  if (FAILED(hr)) return 1;
  BSTR controllerName = SysAllocString(name);
  hr = controller->InitController(controllerName);
  SysFreeString(controllerName);
  std::printf("init 0x%08lX\n", static_cast<unsigned long>(hr));
  IUnknown* bso = nullptr;
  // Each step runs only if the one before succeeded, so a non-null service means that the whole
  // chain worked.
  if (SUCCEEDED(hr)) hr = controller->CreateServiceObject(&bso);
  ITavCommandService* service = nullptr;
  if (SUCCEEDED(hr)) hr = bso->QueryInterface(IID_ITavCommandService, reinterpret_cast<void**>(&service));
  // The service holds its own reference from QueryInterface, so this one can go at once.
  if (bso) bso->Release();
  // Allocated outside the service branch because the binding below uses the same URL string, even
  // when no service was obtained.
  BSTR verb = SysAllocString(L"Get"), url = SysAllocString(urlText);
  BSTR attribute = SysAllocString(L"TypeNames"), argument = SysAllocString(L"");
  if (service) {
    TavOutParams out = {};
    hr = service->SendCommand(nullptr, &out, verb, url, attribute, argument);
    std::printf("send 0x%08lX status 0x%08lX\n", static_cast<unsigned long>(hr),
                static_cast<unsigned long>(out.status));
    if (out.data.vt == VT_BSTR && out.data.bstrVal) {
      // Tabs become visible bars, so "A\tB\t" prints as "A|B|". The change is made in place, in a
      // string this record owns until VariantClear.
      for (wchar_t* c = out.data.bstrVal; *c; ++c) {
        if (*c == L'\t') *c = L'|';
      }
      PrintUtf8(out.data.bstrVal);
      std::printf("\n");
    }
    VariantClear(&out.data);
    service->Release();
  }
  controller->Release();

  // Binding does not use the controller above, so it is tried even after InitController failed.
  ITavUrlBinder* binder = nullptr;
  hr = CoCreateInstance(CLSID_TavUrlBinder, nullptr, 23, IID_ITavUrlBinder,
                        reinterpret_cast<void**>(&binder));
  if (SUCCEEDED(hr)) {
    TavOutParams out = {};
    ITavDomainObject* domain = nullptr;
    hr = binder->BindUrl(0, &out, url, IID_ITavDomainObject, reinterpret_cast<void**>(&domain));
    std::printf("bind 0x%08lX status 0x%08lX\n", static_cast<unsigned long>(hr),
                static_cast<unsigned long>(out.status));
    VariantClear(&out.data);
    if (domain) domain->Release();
    binder->Release();
  }
  SysFreeString(verb);
  SysFreeString(url);
  SysFreeString(attribute);
  SysFreeString(argument);
  return 0;
}

}  // namespace

// Exit code 2 means a wrong number of arguments; otherwise the code is Run's. Run releases its
// interface pointers before it returns, as they must be gone before CoUninitialize.
int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const int result = Run(argv[1], argv[2]);
  CoUninitialize();
  return result;
}
