/* widl's proxy/stub code. Its stubless proxies call the three IUnknown
 * proxies of rpcrt4, which the MinGW headers do not declare; they are
 * declared here, before widl's own rpcproxy.h include (which defines
 * USE_STUBLESS_PROXY first, so it must be the first to include it). */
#include <objbase.h>

HRESULT STDMETHODCALLTYPE IUnknown_QueryInterface_Proxy(IUnknown* This, REFIID riid, void** ppvObject);
ULONG STDMETHODCALLTYPE IUnknown_AddRef_Proxy(IUnknown* This);
ULONG STDMETHODCALLTYPE IUnknown_Release_Proxy(IUnknown* This);

#include "kelvane_p.c"
