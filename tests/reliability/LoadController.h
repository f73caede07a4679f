#pragma once
// LoadController: controller-access components for the load test, whose
// every answer is decided by the request itself, so that many threads can
// send succeeding and failing commands at the same time. The plan travels in
// the request's `cid` field, which the component hands on unread:
//
//   TavInParams rip = {&IID_ITavCallback, callback, Sync, 0, userDef, 0,
//                      static_cast<unsigned long>(Plan::kStatusWithText)};
//
// An accepted asynchronous command is delivered to the request's callback
// (found by QueryInterface) before SendCommand returns. The texts name the
// sending thread (SetThread), so a trace shows whose failure it is. The
// objects are the one fake's (fake::Components): construction initialises COM
// on the calling thread and registers the OB's and the URL binder's class
// objects; destruction revokes them.
#include <windows.h>
#include <oleauto.h>

#include <string>

#include "kelvane.h"
#include "tests/support/fake/Components.h"

namespace rel {

enum class Plan : unsigned long {
  kAnswer,             // success; TypeNames: the list, NumChilds: "42", others: nothing
  kSendFailsWithText,  // SendCommand fails; the error source gives the thread's text
  kSendFailsSilently,  // SendCommand fails; the error source gives nothing
  kStatusWithText,     // success, but a failure status with the thread's text
  kStatusWithoutText,  // success, but a failure status and a VT_I4
  kBadData,            // success status; TypeNames: a VT_I4, NumChilds: "abc"
  kPlans
};

constexpr HRESULT kSendRefused = static_cast<HRESULT>(0x80040300);
constexpr HRESULT kSendRefusedSilently = static_cast<HRESULT>(0x80040301);
constexpr HRESULT kStatusFailed = static_cast<HRESULT>(0x80040302);
constexpr HRESULT kStatusFailedWithoutText = static_cast<HRESULT>(0x80040303);
constexpr int kListedNames = 20;  // "Name00" ... "Name19"

class LoadController : private fake::Responder {
 public:
  explicit LoadController(DWORD apartment);
  LoadController(const LoadController&) = delete;
  LoadController& operator=(const LoadController&) = delete;

  bool Registered() const { return components_.Registered(); }
  LONG LiveReferences() const { return components_.References(); }  // on every object made so far
  LONG OverReleases() const { return components_.OverReleases(); }

  // The thread whose texts the calls on this thread carry.
  static void SetThread(int thread);
  static std::wstring ErrorText(int thread);   // "send refused (t<thread>)"
  static std::wstring StatusText(int thread);  // "status failed (t<thread>)"
  static std::wstring NameList();              // the TAB-terminated list
  static std::wstring ListedName(int i);
  // The URLs a command may carry: the two domains the load test switches
  // between. Commands that carried any other text, on every thread so far.
  static const wchar_t* const kUrls[2];
  static long UnknownUrls();

 private:
  // fake::Responder: each command's answer as its plan says.
  fake::Answer SendCommand(const fake::Command& command) override;
  HRESULT GetErrorText(fake::Kind target, BSTR* text) override;

  fake::Components components_;  // records nothing: only the counts
};

}  // namespace rel
