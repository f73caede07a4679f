/* The proxy DLL's entry points (class object, unload test, registration of
 * every interface's ProxyStubClsid32), from widl's list of proxy files. */
#include "dlldata.c"

/* An enumerator that NamesWire.c makes holds the proxy factory, whose count
 * DllCanUnloadNow reads, so that this DLL, which holds the enumerator's code,
 * stays loaded for as long as the enumerator lives. */
IUnknown* KelvaneProxyModule(void);
IUnknown* KelvaneProxyModule(void) { return (IUnknown*)&gPFactory; }
