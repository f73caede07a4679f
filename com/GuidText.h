#pragma once
// GuidText: a GUID in the braced form that the registry uses,
// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, held in place.
#include <windows.h>
#include <objbase.h>

#include <iterator>

class GuidText {
 public:
  // The buffer holds the 38 characters and the null, so the formatting
  // cannot fail.
  explicit GuidText(REFGUID guid) { StringFromGUID2(guid, m_text, std::size(m_text)); }
  const wchar_t* Get() const { return m_text; }

 private:
  wchar_t m_text[39];
};
