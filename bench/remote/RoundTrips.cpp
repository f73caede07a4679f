#include "bench/remote/RoundTrips.h"

#include <objbase.h>
#include <objidl.h>

namespace bench {
namespace {

// Any GUID of our own names the hook's extension of the call's header.
const GUID kExtension = {0x6d1f5a3e, 0x2b7c, 0x4e91, {0x9a, 0x40, 0x3c, 0x5e, 0x71, 0x08, 0xd2, 0x6b}};

volatile LONG g_trips = 0;

// Lives as long as the process; its count is no one's concern.
class Hook : public IChannelHook {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
    *ppv = nullptr;
    if (!InlineIsEqualGUID(iid, IID_IUnknown) && !InlineIsEqualGUID(iid, IID_IChannelHook))
      return E_NOINTERFACE;
    *ppv = static_cast<IChannelHook*>(this);
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return 2; }
  STDMETHOD_(ULONG, Release)() override { return 1; }

  // Asked once per outgoing call: the call is counted, and nothing is added to it.
  STDMETHOD_(void, ClientGetSize)(REFGUID, REFIID, ULONG* size) override {
    InterlockedIncrement(&g_trips);
    *size = 0;
  }
  STDMETHOD_(void, ClientFillBuffer)(REFGUID, REFIID, ULONG* size, void*) override { *size = 0; }
  STDMETHOD_(void, ClientNotify)(REFGUID, REFIID, ULONG, void*, DWORD, HRESULT) override {}
  STDMETHOD_(void, ServerNotify)(REFGUID, REFIID, ULONG, void*, DWORD) override {}
  STDMETHOD_(void, ServerGetSize)(REFGUID, REFIID, HRESULT, ULONG* size) override { *size = 0; }
  STDMETHOD_(void, ServerFillBuffer)(REFGUID, REFIID, ULONG* size, void*, HRESULT) override {
    *size = 0;
  }
};

Hook g_hook;

}  // namespace

bool CountRoundTrips() { return SUCCEEDED(CoRegisterChannelHook(kExtension, &g_hook)); }

LONG RoundTrips() { return g_trips; }

}  // namespace bench
