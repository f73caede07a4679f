// GetNoOfTypes asks the bound domain object for its number of children;
// UnpackNoOfTypes reads the packed decimal count.
#include <climits>
#include <cwctype>

#include "domain/Kelvane.h"
#include "domain/RequestFrame.h"

namespace {

constexpr RequestShape kGetNoOfTypes = {
    CommandTarget::kDomainObject,
    L"Get",
    L"NumChilds",
    At(Site::kCountIdentity),
    At(Site::kCountBeforeInit),
    At(Site::kCountSend),
    At(Site::kCountUnpack),
    At(Site::kCountResult),
};

class NoOfTypesSteps final : public RequestSteps {
 public:
  explicit NoOfTypesSteps(long* num_types) : num_types_(num_types) {}
  CheckResult CheckBeforeInit() override {
    if (!num_types_) return Refused(E_POINTER, At(Site::kCountNoPointer));
    return Passed();
  }
  HRESULT Unpack(IKelvane& self, const VARIANT& data) override {
    return self.UnpackNoOfTypes(data, num_types_);
  }

 private:
  long* num_types_;
};

// The "%d" reading of a count: optional white space, an optional sign, then
// the decimal digits '0'..'9'; whatever follows is ignored. (The run time's
// wcstol would also take Arabic-Indic and full-width digits.) Digits whose
// value does not fit in 32 bits are no count at all: the scan's result for
// them would be undefined.
bool ReadCount(const wchar_t* text, long* count) {
  while (iswspace(*text)) ++text;
  const bool negative = *text == L'-';
  if (*text == L'-' || *text == L'+') ++text;
  if (*text < L'0' || *text > L'9') return false;
  // Accumulated as a negative value, whose range reaches one further.
  long value = 0;
  for (; *text >= L'0' && *text <= L'9'; ++text) {
    const long digit = *text - L'0';
    if (value < (LONG_MIN + digit) / 10) return false;
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == LONG_MIN) return false;
    value = -value;
  }
  *count = value;
  return true;
}

}  // namespace

STDMETHODIMP CKelvane::GetNoOfTypes(TavInParams* rip, long* num_types) {
  NoOfTypesSteps steps(num_types);
  return RunRequest(rip, kGetNoOfTypes, steps);
}

STDMETHODIMP CKelvane::UnpackNoOfTypes(VARIANT var, long* num_types) {
  if (!m_initialized)
    return ReportFailure(At(Site::kUnpackCountBeforeInit), E_ABORT);
  if (!num_types) return ReportFailure(At(Site::kUnpackCountNoPointer), E_POINTER);
  if (var.vt != VT_BSTR || !var.bstrVal)
    return ReportFailure(At(Site::kUnpackCountNoString), E_FAIL);
  if (!ReadCount(var.bstrVal, num_types))
    return ReportFailure(At(Site::kUnpackCountInvalid), E_FAIL);
  return S_OK;
}
