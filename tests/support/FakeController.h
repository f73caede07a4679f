#pragma once
// FakeController: the controller-access components for tests (the OB, the
// BSO with its command service, the URL binder, the bound domain object and
// the targets' error sources). Constructing one initialises COM on the
// calling thread (STA unless told otherwise) and registers class objects
// under CLSID_TavControllerObject and CLSID_TavUrlBinder with
// CoRegisterClassObject, so that the component's own CoCreateInstance finds
// them; destroying it revokes them and uninitialises COM. Release every
// component object before the fixture goes. One fixture at a time per
// apartment: a second registration of the same classes would be ambiguous.
//
//   FakeController fake;                     // every step succeeds by default
//   fake.initController = E_ACCESSDENIED;    // ...or make one fail
//   fake.AnswerText(S_OK, L"7");             // a synchronous answer
//   <Init, then a request>
//   fake.Events()  -> {L"OB created", L"OB.InitController(ctrl)", ...}
//   fake.SentAt(0) -> the command: target, verb, url, attribute, argument, rip
//   fake.LiveObjects() == 0 && fake.OverReleases() == 0 once all is released
//
// Events, in the order they happen:
//   "OB created"  "OB.InitController(<name>)"  "OB.CreateServiceObject"
//   "BSO.QueryInterface(ITavCommandService)"  "Binder created"
//   "Binder.BindUrl(<reserved>, <url>, ITavDomainObject|other)"
//   "<target>.SendCommand"  "<target>.QueryInterface(ITavErrorSource)"
//   "<target>.GetErrorText"  "<name> freed" (the last reference went)
//   "Ungiven.<method>" (any call on the ungiven object)
// where <target> is "BSO" or "Domain". Only these queries are logged.
#include <windows.h>
#include <oleauto.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "kelvane.h"

enum class FakeKind { kController, kService, kBinder, kDomainObject };

// One SendCommand as the target saw it.
struct SentCommand {
  std::wstring target;  // L"BSO" (the command service) or L"Domain"
  TavInParams* rip;     // the pointer exactly as it arrived
  std::wstring verb, url, attribute, argument;  // L"<null>" for a null text
  BSTR urlPointer;      // to prove the stored URL is passed itself
  bool textsAreBstrs;   // verb, attribute, argument: non-null, length prefix == text
  bool outZeroed;       // pOut's 32 bytes were all zero on entry
  long liveBstrsInCall; // seam::LiveBstrs() while the call ran
};

class FakeObject;
class FakeFactory;

class FakeController {
 public:
  explicit FakeController(DWORD apartment = COINIT_APARTMENTTHREADED);
  ~FakeController();
  FakeController(const FakeController&) = delete;
  FakeController& operator=(const FakeController&) = delete;

  // What each step does; a failure HRESULT makes that step fail.
  HRESULT createController = S_OK;     // the OB's class object CreateInstance
  HRESULT initController = S_OK;
  HRESULT createServiceObject = S_OK;
  bool serviceWritesUngivenOnFailure = false;  // a failing CreateServiceObject still writes
                                               // a pointer (to the ungiven object, below)
  bool serviceObjectIsNull = false;    // CreateServiceObject: S_OK, but no BSO
  bool serviceAnswersCommand = true;   // the BSO's QueryInterface(ITavCommandService)
  // A failing QueryInterface of any fake still writes a pointer to the
  // ungiven object. That object belongs to nobody: every call on it is
  // logged as "Ungiven.<method>", and its GetErrorText hands out
  // "ungiven text".
  bool failedQueriesWriteUngiven = false;
  HRESULT createBinder = S_OK;         // the binder's class object CreateInstance
  HRESULT bindUrl = S_OK;              // BindUrl's own result
  HRESULT bindStatus = S_OK;           // pOut->status of a successful BindUrl
  bool bindGivesObject = true;         // a successful BindUrl hands out a domain object
  bool bindWritesUncountedOnFailure = false;  // a failing BindUrl still writes a pointer
                                              // to a domain object it holds no reference for
  // SendCommand, on either target.
  HRESULT sendResult = S_OK;
  std::function<void(BSTR url)> whileSending;  // runs inside SendCommand, if set
  bool hasErrorSource = true;          // the target answers ITavErrorSource
  const wchar_t* errorText = nullptr;  // what GetErrorText hands out; null: nothing
  size_t errorTextLength = 0;          // nonzero: exactly this many characters of
                                       // errorText, embedded nulls included
  std::function<void()> whileGivingErrorText;  // runs inside GetErrorText, if set

  // After a successful send, pOut gets this status and a fresh copy of the
  // data (also when the request is asynchronous). Default: S_OK, VT_EMPTY.
  void AnswerText(HRESULT status, const wchar_t* text);  // VT_BSTR; null text: null string
  void AnswerValue(HRESULT status, const VARIANT& value);  // a type that owns nothing

  bool Registered() const { return registered_; }
  // Read these once the calls under test have returned.
  const std::vector<std::wstring>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }
  const std::vector<SentCommand>& Sent() const { return sent_; }
  // One command of the record, or, when there is none at that place, a test
  // failure and an empty command that matches no expectation.
  const SentCommand& SentAt(size_t index) const;
  const SentCommand& LastSent() const;
  int Created(FakeKind kind) const;
  int Live(FakeKind kind) const;  // objects of that kind still referenced
  int LiveObjects() const;
  int OverReleases() const;       // Release calls on an object that had no reference
  LONG References() const;        // the references held on all fake objects together

  // Used by the fake objects; safe to call from several threads.
  void Log(const std::wstring& event);
  void RecordSent(const SentCommand& command);
  void FillAnswer(TavOutParams* out) const;
  FakeObject* Make(FakeKind kind);
  IUnknown* Ungiven() const;
  void CountOverRelease();

 private:
  mutable std::mutex mutex_;  // guards the records below across threads
  HRESULT comInit_;
  bool registered_ = false;
  DWORD controllerCookie_ = 0;
  DWORD binderCookie_ = 0;
  FakeFactory* controllerFactory_;
  FakeFactory* binderFactory_;
  IUnknown* ungiven_;
  std::vector<FakeObject*> objects_;  // kept until the fixture goes
  std::vector<std::wstring> events_;
  std::vector<SentCommand> sent_;
  int overReleases_ = 0;

  HRESULT answerStatus_ = S_OK;
  VARIANT answerValue_;        // non-string answers, copied bit for bit
  bool answerIsText_ = false;
  bool answerTextIsNull_ = false;
  std::wstring answerText_;    // string answers are allocated fresh per send
};
