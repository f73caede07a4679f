/*
 * Splits a domain URL into its two names without checking that either exists; both outputs are
 * empty after a malformed one.
 */
#include "simulator/DomainUrl.h"

#include <iterator>

#include "simulator/Failure.h"

HRESULT ParseDomainUrl(const wchar_t* url, WideText* controller, WideText* domain,
                       ScopedBstr* error) {
  controller->Clear();
  domain->Clear();
  static const wchar_t kMiddle[] = L"/CONFIG/";
  const size_t middleLength = std::size(kMiddle) - 1;
  const wchar_t* name = url && url[0] == L'/' ? url + 1 : nullptr;
  const wchar_t* slash = name ? wcschr(name, L'/') : nullptr;
  const wchar_t* rest = slash ? slash + middleLength : nullptr;
  // For "/PLC1/CONFIG/Main", `slash` is 4 characters after `name` and `rest`, 8 further on, is
  // "Main". `rest` is read only once the middle part has matched.
  if (!slash || slash == name || wcsncmp(slash, kMiddle, middleLength) != 0 || !*rest ||
      wcschr(rest, L'/')) {
    return Fail(error, E_INVALIDARG,
                {L"malformed URL \"", url ? url : L"", L"\": expected /controller/CONFIG/domain"});
  }
  controller->Append(name, static_cast<size_t>(slash - name));
  domain->Append(rest);
  return controller->Ok() && domain->Ok() ? S_OK : E_OUTOFMEMORY;
}
