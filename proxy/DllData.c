/* The proxy DLL's entry points (class object, unload test, registration of
 * every interface's ProxyStubClsid32), from widl's list of proxy files. */
#include "dlldata.c"
