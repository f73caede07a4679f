/* count_types: how many configuration types does a domain hold?
 *
 * The smallest complete Kelvane client, in C. COBJMACROS gives every method a
 * macro, IKelvane_Init(p, url) for p->lpVtbl->Init(p, url).
 *
 *   count_types /demo/CONFIG/robots
 *
 * prints "/demo/CONFIG/robots holds 12 configuration types." On a failure it
 * prints the HRESULT and the object's error trace to stderr and exits with 1;
 * a wrong command line exits with 2.
 */
#define COBJMACROS
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>

#include "kelvane.h"

/* After a failed call, the object's error trace says what went wrong and
 * where; it is read through ITavHelperBase, whatever interface failed. */
static void report_failure(const char* what, HRESULT hr, IKelvane* kelvane) {
  ITavHelperBase* helper = NULL;
  BSTR trace = NULL;
  fprintf(stderr, "%s failed: 0x%08lX\n", what, (unsigned long)hr);
  if (kelvane &&
      SUCCEEDED(IKelvane_QueryInterface(kelvane, &IID_ITavHelperBase, (void**)&helper))) {
    ITavHelperBase_GetLastErrorInfo(helper, &trace);
    ITavHelperBase_Release(helper);
  }
  /* A trace is UTF-16: %ls prints it. A null BSTR means "no text". */
  fprintf(stderr, "error trace: %ls\n", trace ? trace : L"(none)");
  SysFreeString(trace); /* the caller owns an [out] BSTR */
}

static int count_types(const wchar_t* url_text) {
  CLSID clsid;
  IKelvane* kelvane = NULL;
  BSTR url = NULL;
  long count = 0;
  int exit_code = 1;
  /* A synchronous request: the answer comes back from the call itself.
   * Passing NULL for the record means the same. */
  TavInParams rip = {NULL, NULL, Sync, 0, 0, 0, 0};
  HRESULT hr;

  /* Find the class by its ProgID, as the registration wrote it. */
  hr = CLSIDFromProgID(L"Kelvane.Kelvane", &clsid);
  if (FAILED(hr)) {
    fprintf(stderr, "Kelvane is not registered (0x%08lX): run regsvr32 kelvane.dll\n",
            (unsigned long)hr);
    return 1;
  }
  /* In process for a 32-bit program, in the surrogate for a 64-bit one. */
  hr = CoCreateInstance(&clsid, NULL, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, &IID_IKelvane,
                        (void**)&kelvane);
  if (FAILED(hr)) {
    report_failure("CoCreateInstance", hr, NULL);
    return 1;
  }

  /* Init ties the object to one domain of one controller, for good. */
  url = SysAllocString(url_text);
  hr = url ? IKelvane_Init(kelvane, url) : E_OUTOFMEMORY;
  if (FAILED(hr)) {
    report_failure("Init", hr, kelvane);
  } else {
    hr = IKelvane_GetNoOfTypes(kelvane, &rip, &count);
    if (FAILED(hr)) {
      report_failure("GetNoOfTypes", hr, kelvane);
    } else {
      printf("%ls holds %ld configuration type%s.\n", url, count, count == 1 ? "" : "s");
      exit_code = 0;
    }
  }
  SysFreeString(url);
  IKelvane_Release(kelvane); /* releases the connection to the controller too */
  return exit_code;
}

int main(void) {
  /* wmain is not in every tool chain: take the wide command line instead. */
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  int exit_code;
  if (!argv || argc != 2) {
    fprintf(stderr, "usage: count_types /controller/CONFIG/domain\n");
    LocalFree(argv);
    return 2;
  }
  /* Kelvane is marked for both threading models: any apartment will do. */
  if (FAILED(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED))) {
    LocalFree(argv);
    return 1;
  }
  exit_code = count_types(argv[1]);
  CoUninitialize();
  LocalFree(argv);
  return exit_code;
}
