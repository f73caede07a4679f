// kelvane-hold.exe URL: a client that keeps a Kelvane object of the
// surrogate's, initialised with URL, until its stdin ends, so that a test can
// run another client against the same surrogate, which the first one started
// with its own environment. Prints "held" once the object is initialised (or
// "failed 0x........" and exits 1).
#include <windows.h>

#include <cstdio>

#include "com/ComApartment.h"
#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "kelvane.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  ComApartment com(COINIT_MULTITHREADED);
  if (FAILED(com.Result())) return 1;
  CLSID clsid;
  ComPtr<IKelvane> kelvane;
  ScopedBstr url;
  HRESULT hr = CLSIDFromProgID(L"Kelvane.Kelvane", &clsid);
  if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IKelvane, kelvane.ReceiveVoid());
  if (SUCCEEDED(hr)) hr = url.Assign(argv[1]) ? kelvane->Init(url.Get()) : E_OUTOFMEMORY;
  if (FAILED(hr)) {
    std::printf("failed 0x%08lX\n", static_cast<unsigned long>(hr));
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
