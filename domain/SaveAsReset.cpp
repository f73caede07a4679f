// SaveAs asks the controller to save the domain to a file, Reset to reset it.
// SaveAs reports to the debugger output and leaves the error trace alone.
#include <cwchar>
#include <iterator>

#include "com/BstrLength.h"
#include "domain/Kelvane.h"
#include "domain/RequestFrame.h"
#include "rules/SaveAsNameRule.h"

namespace {

constexpr RequestShape kSaveAs = {
    CommandTarget::kCommandService,
    L"Get",
    L"SaveAs",
    SilentSite(),
    At(Site::kSaveAsBeforeInit),
    At(Site::kSaveAsSend),
    SilentSite(),
    SilentSite(),
};

constexpr RequestShape kReset = {
    CommandTarget::kCommandService,
    L"Set",
    L"Reset",
    At(Site::kResetIdentity),
    At(Site::kResetBeforeInit),
    At(Site::kResetSend),
    SilentSite(),
    At(Site::kResetResult),
};

constexpr int kArgumentChars = 500;  // the argument text with its null
constexpr wchar_t kArgumentFormat[] = L"-File \"%s\" -Mode Normal";
// The longest name accepted fills the argument exactly: the format less its
// "%s", the name, and the null.
static_assert(std::size(kArgumentFormat) - 2 + rules::kLongestSaveAsName == kArgumentChars,
              "the SaveAs argument buffer holds the longest accepted name");

// The file name goes into the command unescaped, so a name that could change
// what the command says is refused, and so is one too long to fit: cut, it
// would name another file (rules/SaveAsNameRule.h). The whole stored length
// is looked at: a null inside it would cut the name short, and the
// controller would save under that shorter name; and it must be whole
// characters, or the command would carry one more.
bool IsAcceptableFileName(BSTR name) {
  if (!HasWholeCharacters(name)) return false;
  const UINT length = name ? SysStringLen(name) : 0;
  return rules::CheckSaveAsName(name, length).flaw == rules::SaveAsNameFlaw::kNone;
}

class SaveAsSteps final : public RequestSteps {
 public:
  explicit SaveAsSteps(BSTR destfile) : m_destfile(destfile) {}
  CheckResult CheckAfterInit() override {
    if (!IsAcceptableFileName(m_destfile)) return Refused(E_INVALIDARG, SilentSite());
    return Passed();
  }
  const wchar_t* Argument() override {
    wsprintfW(m_argument, kArgumentFormat, m_destfile);
    return m_argument;
  }

 private:
  BSTR m_destfile;
  wchar_t m_argument[kArgumentChars];
};

}  // namespace

STDMETHODIMP CKelvane::SaveAs(TavInParams* rip, BSTR destfile) {
  SaveAsSteps steps(destfile);
  return RunRequest(rip, kSaveAs, steps);
}

STDMETHODIMP CKelvane::Reset(TavInParams* rip) {
  NoOwnSteps steps;
  return RunRequest(rip, kReset, steps);
}
