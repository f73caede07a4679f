// The hints after a failed Init or SaveAs: only what holds for every
// controller-access component, such as the form of a URL and Kelvane's own
// rule for a SaveAs name. What a controller found wrong is its own to say:
// its error text (Client.cpp prints it) names the folders and rules it
// really used, which this program could only guess.
#include "cli/Hints.h"

#include <cwctype>

#include "cli/HintText.h"
#include "cli/SaveAsNames.h"
#include "com/WideText.h"
#include "kelvane.h"
#include "rules/DomainUrl.h"

namespace {

bool EqualsIgnoringCase(const rules::UrlPart& part, const wchar_t* text) {
  size_t i = 0;
  for (; i < part.length && text[i]; ++i) {
    if (towupper(part.text[i]) != towupper(text[i])) return false;
  }
  return i == part.length && !text[i];
}

// A URL of the right form that Kelvane still refused gets no hint: what is
// wrong with it is not for the client to guess.
void HintUrl(const wchar_t* url) {
  rules::UrlParts parts;
  const bool split = rules::SplitDomainUrl(url, &parts) && parts.controller.length <= rules::kLongestUrlName &&
                     parts.middle.length <= rules::kLongestUrlName &&
                     parts.domain.length <= rules::kLongestUrlName;
  if (!split) return Hint({L"a URL reads /controller/CONFIG/domain, for example /demo/CONFIG/Axes"});
  if (rules::PartIs(parts.middle, rules::kConfigPart)) return;
  WideText text;
  if (EqualsIgnoringCase(parts.middle, rules::kConfigPart)) {
    text.Append(L"CONFIG is written in capitals: /")
        .Append(parts.controller.text, parts.controller.length)
        .Append(L"/CONFIG/")
        .Append(parts.domain.text, parts.domain.length);
  } else {
    text.Append(L"a URL reads /controller/CONFIG/domain: \"")
        .Append(parts.middle.text, parts.middle.length)
        .Append(L"\" stands where CONFIG belongs");
  }
  Hint(text);
}

}  // namespace

void HintInitFailure(HRESULT hr, const wchar_t* url) {
  if (hr == E_INVALIDARG) return HintUrl(url);
  if (hr == REGDB_E_CLASSNOTREG || hr == CO_E_DLLNOTFOUND || hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)) {
    WideText command;
    RegisterCommand(L"tavsim.dll", Side::ThirtyTwoBit, &command);
    Hint({L"the controller-access components are not registered; for the simulator: ", command.Get()});
  }
}

void HintSaveAsFailure(HRESULT hr, const wchar_t* file) {
  if (hr != E_INVALIDARG) return;
  wchar_t unit = 0;
  const wchar_t* rule = ComponentRuleBroken(file, &unit);
  if (!rule) return;
  WideText text;
  text.Append(rule);
  if (unit) text.Append(L" (U+").AppendHex4(unit).Append(L")");
  Hint(text);
}
