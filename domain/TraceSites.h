#pragma once
// Every place where CKelvane reports a failure, written once: for each site
// that records the error trace, the source-line number that its location
// entry shows and its message (empty where there is none, or where the head
// of the trace is the controller's own text); for the two that SaveAs writes
// to the debugger output, the message. The operations name their sites
// here, and a test holds the table against the guide's table of sites.
#include <cstddef>

// How one failure is reported.
//   kTrace: into the error trace. The step decides the helper: RecordError
//     with `message` (the checks), RecordCommandError (a failed send),
//     AppendErrorLocation (a failed Unpack), RecordResultError (a failure
//     status); each uses `line`.
//   kDebugger: `message` goes to the debugger output; the trace is untouched.
//   kSilent: nothing is written anywhere.
struct FailureSite {
  enum class Kind { kSilent, kTrace, kDebugger };
  Kind kind;
  int line;
  const wchar_t* message;
};

constexpr FailureSite SilentSite() { return {FailureSite::Kind::kSilent, 0, L""}; }

// The sites, in the order of their lines.
enum class Site {
  kInvalidUrl,
  kOtherController,
  kCreatingOb,
  kInitializingOb,
  kCreatingBso,
  kQueryingBso,
  kBindingDomain,
  kUnpackNamesNoPointer,
  kUnpackNamesBeforeInit,
  kUnpackNamesNoString,
  kCreatingEnumerator,
  kNoMemoryForNames,
  kNoMemoryForAName,
  kNamesIdentity,
  kNamesBeforeInit,
  kNamesNoPointer,
  kNamesRetrievalMode,
  kNamesSend,
  kNamesUnpack,
  kNamesResult,
  kUnpackCountBeforeInit,
  kUnpackCountNoPointer,
  kUnpackCountNoString,
  kUnpackCountInvalid,
  kCountIdentity,
  kCountNoPointer,
  kCountBeforeInit,
  kCountSend,
  kCountUnpack,
  kCountResult,
  kResetIdentity,
  kResetBeforeInit,
  kResetSend,
  kResetResult,
  kSubscribeIdentity,
  kUnsubscribeIdentity,
  kSaveAsBeforeInit,
  kSaveAsSend,
  kCount,  // not a site: how many there are
};

struct SiteEntry {
  Site site;
  FailureSite report;
};

constexpr FailureSite InTrace(int line, const wchar_t* message = L"") {
  return {FailureSite::Kind::kTrace, line, message};
}
constexpr FailureSite InDebuggerOutput(const wchar_t* message) {
  return {FailureSite::Kind::kDebugger, 0, message};
}

constexpr SiteEntry kSites[] = {
    {Site::kInvalidUrl, InTrace(51, L"Invalid URL")},
    {Site::kOtherController, InTrace(57, L"Can't reinit to new controller")},
    {Site::kCreatingOb, InTrace(70, L"Failed creating OB")},
    {Site::kInitializingOb, InTrace(76, L"Failed initializing OB")},
    {Site::kCreatingBso, InTrace(87, L"Failed creating BSO")},
    {Site::kQueryingBso, InTrace(94, L"Failed QI on BSO")},
    {Site::kBindingDomain, InTrace(104, L"Couldn't create controller connection")},
    {Site::kUnpackNamesNoPointer, InTrace(133)},
    {Site::kUnpackNamesBeforeInit,
     InTrace(139, L"UnpackTypeNames. Helper used before initialized")},
    {Site::kUnpackNamesNoString, InTrace(144, L"UnpackTypeNames. Empty VARIANT")},
    {Site::kCreatingEnumerator, InTrace(165, L"Can't create enum object!")},
    {Site::kNoMemoryForNames, InTrace(173)},
    {Site::kNoMemoryForAName, InTrace(184)},
    {Site::kNamesIdentity, InTrace(224)},
    {Site::kNamesBeforeInit, InTrace(229, L"GetAllTypeNames. Helper used before initialized")},
    {Site::kNamesNoPointer, InTrace(235)},
    {Site::kNamesRetrievalMode,
     InTrace(243, L"GetAllTypeNames - Only the RetrieveAll retrieval mode is supported.")},
    {Site::kNamesSend, InTrace(254)},
    {Site::kNamesUnpack, InTrace(264)},
    {Site::kNamesResult, InTrace(270)},
    {Site::kUnpackCountBeforeInit,
     InTrace(283, L"UnpackNoOfTypes. Helper used before initialized")},
    {Site::kUnpackCountNoPointer, InTrace(288)},
    {Site::kUnpackCountNoString, InTrace(293, L"CKelvane::UnpackNoOfTypes. Empty VARIANT")},
    {Site::kUnpackCountInvalid, InTrace(297, L"UnpackNoOfTypes. Invalid data")},
    {Site::kCountIdentity, InTrace(311)},
    {Site::kCountNoPointer, InTrace(316)},
    {Site::kCountBeforeInit, InTrace(322, L"GetNoOfTypes. Helper used before initialized.")},
    {Site::kCountSend, InTrace(333)},
    {Site::kCountUnpack, InTrace(344)},
    {Site::kCountResult, InTrace(350)},
    {Site::kResetIdentity, InTrace(413)},
    {Site::kResetBeforeInit, InTrace(418, L"Reset. Helper used before initialized.")},
    {Site::kResetSend, InTrace(429)},
    {Site::kResetResult, InTrace(438)},
    {Site::kSubscribeIdentity, InTrace(456)},
    {Site::kUnsubscribeIdentity, InTrace(469)},
    {Site::kSaveAsBeforeInit,
     InDebuggerOutput(L"CKelvane::SaveAs. Helper used before initialized.")},
    {Site::kSaveAsSend,
     InDebuggerOutput(L"CKelvane::SaveAs. Failed to send command to controller")},
};

// Each entry stands at the place its name gives, so that a name finds it.
constexpr bool SitesInOrder() {
  for (size_t i = 0; i < sizeof(kSites) / sizeof(kSites[0]); ++i) {
    if (static_cast<size_t>(kSites[i].site) != i) return false;
  }
  return true;
}
static_assert(SitesInOrder() &&
                  sizeof(kSites) / sizeof(kSites[0]) == static_cast<size_t>(Site::kCount),
              "kSites lists every Site once, in the enum's order");

constexpr FailureSite At(Site site) { return kSites[static_cast<size_t>(site)].report; }
