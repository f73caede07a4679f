// A C++ client: the same interfaces as classes.
#include <windows.h>

#include <cstdio>

#include "kelvane.h"

// Makes an asynchronous request that names the callback interface but passes no callback, on an
// object without Init, and prints the result. Whatever was handed out is released before
// CoUninitialize, and a failed request still exits with 0.
int main() {
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
  IKelvane* kelvane = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_Kelvane, nullptr, CLSCTX_INPROC_SERVER, IID_IKelvane,
                                reinterpret_cast<void**>(&kelvane));
  if (SUCCEEDED(hr)) {
    GUID callbackIid = IID_ITavCallback;
    TavInParams rip{&callbackIid, nullptr, Async, 0, 0, 0, 0};
    TavRetrievalParams retrieval{};
    retrieval.noOfElts = -2;
    IEnumTypeNames* names = nullptr;
    hr = kelvane->GetAllTypeNames(&rip, &retrieval, &names);
    if (names) names->Release();
    kelvane->Release();
  }
  std::printf("0x%08lx\n", static_cast<unsigned long>(hr));
  CoUninitialize();
  return 0;
}
