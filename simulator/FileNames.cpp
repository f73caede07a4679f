/*
 * Turns the verdict of the shared file name rule into an HRESULT and a readable reason.
 * CheckFileName asks the rule once and picks the text by flaw; each flaw gives the same
 * ERROR_INVALID_NAME, so only the text tells them apart.
 */
#include "simulator/FileNames.h"

#include "com/WideText.h"
#include "rules/FileNameRule.h"
#include "simulator/Failure.h"

namespace {

const HRESULT kInvalidName = HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
static_assert(rules::kLongestFileName == 255, "the text of a name too long names the limit");

// For "domain name", "x" and "names a drive" the text reads: domain name "x" names a drive; the
// closing semicolon comes from Fail.
HRESULT Refuse(ScopedBstr* error, const wchar_t* what, const wchar_t* name, const wchar_t* why) {
  return Fail(error, kInvalidName, {what, L" \"", name, L"\" ", why});
}

}  // namespace

HRESULT CheckFileName(const wchar_t* name, const wchar_t* what, ScopedBstr* error) {
  using rules::FileNameFlaw;
  const rules::FileNameVerdict verdict = rules::CheckPlainFileName(name);
  switch (verdict.flaw) {
    case FileNameFlaw::kNone: return S_OK;
    case FileNameFlaw::kEmpty: return Fail(error, kInvalidName, {what, L" is empty"});
    case FileNameFlaw::kTooLong: return Fail(error, kInvalidName, {what, L" is longer than 255 characters"});
    case FileNameFlaw::kAbsolutePath: return Refuse(error, what, name, L"is an absolute path");
    case FileNameFlaw::kDrive: return Refuse(error, what, name, L"names a drive");
    case FileNameFlaw::kDotDot: return Refuse(error, what, name, L"contains \"..\"");
    case FileNameFlaw::kFolder: return Refuse(error, what, name, L"names a folder");
    case FileNameFlaw::kForbiddenCharacter: {
      // Refuse gets only a pointer into this text, so it must live until that call returns.
      WideText why;
      why.Append(L"holds U+").AppendHex4(verdict.unit).Append(L", which a file name cannot hold");
      return Refuse(error, what, name, why.Get());
    }
    // Short names ("LONGNA~1", "LONG~E0O") hold a tilde: such a name may
    // reach another file. The simulator's temporary files hold one too, so
    // that they can never be read as a domain.
    case FileNameFlaw::kTilde:
      return Refuse(error, what, name, L"holds \"~\", which the file system may read as another file's short name");
    case FileNameFlaw::kTrailingDotOrBlank:
      return Refuse(error, what, name, L"ends in a dot or a blank, which a file name cannot");
    case FileNameFlaw::kDeviceName: return Refuse(error, what, name, L"is a device name");
  }
  // Reached only by a flaw that has no case above: a verdict unknown here is refused, not let
  // through.
  return Fail(error, kInvalidName, {what, L" \"", name, L"\" is not a plain file name"});
}
