// A stand-in for kelvane.dll that a test registers as "Kelvane.Kelvane", so
// that the real kelvane.exe meets an enumerator that fails halfway. Init
// takes /fake/CONFIG/TOTAL-FAILAT: GetAllTypeNames then answers TOTAL names,
// "n0", "n1", ..., whose RemNext fails with E_OUTOFMEMORY instead of handing
// out name FAILAT. An asynchronous GetNoOfTypes or SaveAs is accepted and
// never answered. Everything else is E_NOTIMPL. The module never unloads.
#include <windows.h>

#include <cwchar>

#include "kelvane.h"
#include "tests/cli/FakeNames.h"
#include "tests/support/FakeUnknown.h"
#include "tests/support/ProcessClassFactory.h"

namespace {

// {0C5D3E8A-6B51-4A4E-9C0F-2D7B1E96A4F3}
const CLSID kFakeClsid = {0x0c5d3e8a, 0x6b51, 0x4a4e, {0x9c, 0x0f, 0x2d, 0x7b, 0x1e, 0x96, 0xa4, 0xf3}};

class FakeKelvane : public FakeUnknown<IKelvane, IID_IKelvane> {
 public:
  STDMETHODIMP Init(BSTR url) override {
    unsigned long total = 0, failAt = 0;
    if (!url || swscanf(url, L"/fake/CONFIG/%lu-%lu", &total, &failAt) != 2) return E_INVALIDARG;
    m_total = total;
    m_failAt = failAt;
    return S_OK;
  }
  STDMETHODIMP GetAllTypeNames(TavInParams* rip, TavRetrievalParams*, IEnumTypeNames** pp) override {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    if (rip) return E_NOTIMPL;
    FakeNames* names = FakeNames::New(m_total);
    names->failAt = m_failAt;
    *pp = names;
    return S_OK;
  }
  STDMETHODIMP UnpackTypeNames(VARIANT, TavRetrievalParams*, IEnumTypeNames**) override { return E_NOTIMPL; }
  STDMETHODIMP GetNoOfTypes(TavInParams* rip, long*) override { return Accepted(rip); }
  STDMETHODIMP UnpackNoOfTypes(VARIANT, long*) override { return E_NOTIMPL; }
  STDMETHODIMP SaveAs(TavInParams* rip, BSTR) override { return Accepted(rip); }
  STDMETHODIMP Reset(TavInParams*) override { return E_NOTIMPL; }

 private:
  static HRESULT Accepted(TavInParams* rip) { return rip && rip->callType != Sync ? S_OK : E_NOTIMPL; }

  unsigned long m_total = 0;
  unsigned long m_failAt = 0;
};

class Factory final : public ProcessClassFactory {
 public:
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    FakeKelvane* object = new OnHeap<FakeKelvane>();
    const HRESULT hr = object->QueryInterface(iid, ppv);
    object->Release();
    return hr;
  }
};

Factory g_factory;

}  // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!InlineIsEqualGUID(clsid, kFakeClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, ppv);
}

STDAPI DllCanUnloadNow() { return S_FALSE; }
