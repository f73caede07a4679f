/*
 * Splits a domain URL by the shared rule and copies its two names out, refusing a URL whose middle
 * part is not the configuration part.
 */
#include "simulator/DomainUrl.h"

#include "rules/DomainUrl.h"
#include "simulator/Failure.h"

HRESULT ParseDomainUrl(const wchar_t* url, WideText* controller, WideText* domain,
                       ScopedBstr* error) {
  // Cleared before the check, so a refused URL leaves both names empty.
  controller->Clear();
  domain->Clear();
  rules::UrlParts parts;
  if (!rules::SplitDomainUrl(url, &parts) || !rules::PartIs(parts.middle, rules::kConfigPart)) {
    return Fail(error, E_INVALIDARG,
                {L"malformed URL \"", url ? url : L"", L"\": expected /controller/CONFIG/domain"});
  }
  controller->Append(parts.controller.text, parts.controller.length);
  domain->Append(parts.domain.text, parts.domain.length);
  return controller->Ok() && domain->Ok() ? S_OK : E_OUTOFMEMORY;
}
