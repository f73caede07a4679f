#include "com/RegistryText.h"

HRESULT ReadRegistryText(HKEY key, const wchar_t* subkey, const wchar_t* name, WideText* text) {
  text->Restart();
  DWORD bytes = 0;
  LSTATUS status = RegGetValueW(key, subkey, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes);
  // The value may grow between the two reads: then its new size is asked again.
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    const size_t room = bytes / sizeof(wchar_t) + 1;
    if (!text->Reserve(room)) return E_OUTOFMEMORY;
    bytes = static_cast<DWORD>(room * sizeof(wchar_t));
    status = RegGetValueW(key, subkey, name, RRF_RT_REG_SZ, nullptr, text->Data(), &bytes);
    if (status == ERROR_SUCCESS) {
      text->SetLength(wcsnlen(text->Data(), bytes / sizeof(wchar_t)));
      return S_OK;
    }
  }
  text->Clear();
  return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}
