// How CKelvane reports a failure at one of its sites (domain/TraceSites.h).
#include "domain/TraceSites.h"

#include "domain/DebuggerOutput.h"
#include "domain/Kelvane.h"

HRESULT CKelvane::ReportFailure(const FailureSite& site, HRESULT hr) {
  switch (site.kind) {
    case FailureSite::Kind::kTrace:
      return RecordError(hr, ImplFile(), site.line, site.message);
    case FailureSite::Kind::kDebugger:
      WriteDebuggerError(site.message);
      return hr;
    case FailureSite::Kind::kSilent:
      break;
  }
  return hr;
}
