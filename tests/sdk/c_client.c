/* A C client: the interfaces through their C bindings. */
#define COBJMACROS
#include <windows.h>
#include <stdio.h>

#include "kelvane.h"

/* Asks an object that was never given Init for its number of types, then frees the error trace it
   fetches whether or not that call succeeded. Interfaces are released before CoUninitialize. The
   result is printed, not returned: only a failed CoInitializeEx exits with 1. */
int main(void) {
  IKelvane* kelvane = NULL;
  ITavHelperBase* helper = NULL;
  HRESULT hr;
  long count = 0;
  TavInParams rip = {NULL, NULL, Sync, 0, 0, 0, 0};

  hr = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
  if (FAILED(hr)) return 1;
  hr = CoCreateInstance(&CLSID_Kelvane, NULL, CLSCTX_INPROC_SERVER, &IID_IKelvane,
                        (void**)&kelvane);
  if (SUCCEEDED(hr)) {
    hr = IKelvane_GetNoOfTypes(kelvane, &rip, &count);
    if (SUCCEEDED(IKelvane_QueryInterface(kelvane, &IID_ITavHelperBase, (void**)&helper))) {
      BSTR trace = NULL;
      ITavHelperBase_GetLastErrorInfo(helper, &trace);
      SysFreeString(trace);
      ITavHelperBase_Release(helper);
    }
    IKelvane_Release(kelvane);
  }
  printf("0x%08lx %ld\n", (unsigned long)hr, count);
  CoUninitialize();
  return 0;
}
