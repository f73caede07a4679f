#include "automation/NameEnum.h"

#include "com/ComObject.h"

HRESULT CNameEnum::Create(CTypeNames* collection, ULONG position, IEnumVARIANT** enumerator) {
  *enumerator = nullptr;
  CComObject<CNameEnum>* object = nullptr;
  HRESULT hr = CComObject<CNameEnum>::CreateInstance(&object);
  if (hr != S_OK) return CreationFailure(hr);
  object->m_keep = collection;
  object->m_collection = collection;
  object->m_position = position;
  object->AddRef();
  *enumerator = object;
  return S_OK;
}

STDMETHODIMP CNameEnum::Next(ULONG count, VARIANT* items, ULONG* fetched) {
  if (fetched) *fetched = 0;
  if (count == 0) return S_OK;
  if (!items || (count > 1 && !fetched)) return E_POINTER;
  const NameList& names = m_collection->Names();
  CritSecLock lock(m_critsec);
  ULONG made = 0;
  for (; made < count && m_position + made < names.Count(); ++made) {
    const BSTR name = names.At(m_position + made);
    VariantInit(&items[made]);
    items[made].bstrVal = SysAllocStringLen(name, SysStringLen(name));
    if (!items[made].bstrVal) {
      // All or nothing: what was made goes again, the position stays.
      for (ULONG i = 0; i < made; ++i) VariantClear(&items[i]);
      return E_OUTOFMEMORY;
    }
    items[made].vt = VT_BSTR;
  }
  m_position += made;
  if (fetched) *fetched = made;
  return made == count ? S_OK : S_FALSE;
}

STDMETHODIMP CNameEnum::Skip(ULONG count) {
  CritSecLock lock(m_critsec);
  const ULONG left = m_collection->Names().Count() - m_position;
  m_position += count < left ? count : left;
  return count <= left ? S_OK : S_FALSE;
}

STDMETHODIMP CNameEnum::Reset() {
  CritSecLock lock(m_critsec);
  m_position = 0;
  return S_OK;
}

STDMETHODIMP CNameEnum::Clone(IEnumVARIANT** copy) {
  if (!copy) return E_POINTER;
  CritSecLock lock(m_critsec);
  return Create(m_collection, m_position, copy);
}
