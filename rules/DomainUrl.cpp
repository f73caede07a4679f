/*
 * Cuts a URL into three spans that point into the caller's own string, so nothing is copied and
 * the string must outlive them.
 */
#include "rules/DomainUrl.h"

#include <cwchar>

namespace rules {

bool SplitDomainUrl(const wchar_t* url, UrlParts* parts) {
  if (!url || url[0] != L'/') return false;
  UrlPart* const order[3] = {&parts->controller, &parts->middle, &parts->domain};
  const wchar_t* p = url + 1;
  for (int i = 0; i < 3; ++i) {
    size_t length = 0;
    while (p[length] && p[length] != L'/') ++length;
    if (length == 0) return false;
    *order[i] = {p, length};
    p += length;
    if (i < 2 && *p++ != L'/') return false;
  }
  // A slash after the third part fails here: "/c/CONFIG/d/" is refused.
  return *p == L'\0';
}

bool PartIs(const UrlPart& part, const wchar_t* text) {
  return std::wcslen(text) == part.length && std::wmemcmp(part.text, text, part.length) == 0;
}

}  // namespace rules
