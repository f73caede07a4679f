#include "simulator/Failure.h"

#include "com/WideText.h"

HRESULT Fail(ScopedBstr* error, HRESULT hr, std::initializer_list<const wchar_t*> parts) {
  WideText text;
  for (const wchar_t* part : parts) text.Append(part);
  text.Append(L"; ");
  text.ToBstr(error);  // on failure the text is simply absent
  return hr;
}
