#pragma once
// FakeController: the fake controller-access components (fake::Components)
// as the tests set them up: each step's answer is a setting below, or, per
// command, a responder of the test's own; every call is recorded.
// Constructing one initialises COM on the calling thread (STA unless told
// otherwise) and registers the OB's and the URL binder's class objects, so
// that the component's own CoCreateInstance finds them; destroying it revokes
// them and uninitialises COM. Release every component object before the
// fixture goes. One fixture at a time per apartment.
//
//   FakeController fake;                     // every step succeeds by default
//   fake.initController = E_ACCESSDENIED;    // ...or make one fail
//   fake.AnswerText(S_OK, L"7");             // a synchronous answer
//   fake.respond = [](const fake::Command&) { ... };  // or each command's own
//   <Init, then a request>
//   fake.Events()  -> {L"OB created", L"OB.InitController(ctrl)", ...}  (Record.h)
//   fake.SentAt(0) -> the command: target, verb, url, attribute, argument, rip
//   fake.LiveObjects() == 0 && fake.OverReleases() == 0 once all is released
#include <windows.h>
#include <oleauto.h>

#include <functional>
#include <string>
#include <vector>

#include "kelvane.h"
#include "tests/support/fake/Components.h"

using FakeKind = fake::Kind;
using SentCommand = fake::SentCommand;

class FakeController : private fake::Responder {
 public:
  explicit FakeController(DWORD apartment = COINIT_APARTMENTTHREADED);
  ~FakeController() override;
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
  // Each command's whole answer, if set (after whileSending): in place of
  // sendResult and the answer below.
  std::function<fake::Answer(const fake::Command&)> respond;
  bool hasErrorSource = true;          // the target answers ITavErrorSource
  const wchar_t* errorText = nullptr;  // what GetErrorText hands out; null: nothing
  size_t errorTextLength = 0;          // nonzero: exactly this many characters of
                                       // errorText, embedded nulls included
  std::function<void()> whileGivingErrorText;  // runs inside GetErrorText, if set

  // After a successful send, pOut gets this status and a fresh copy of the
  // data (also when the request is asynchronous). Default: S_OK, VT_EMPTY.
  void AnswerText(HRESULT status, const wchar_t* text);  // VT_BSTR; null text: null string
  void AnswerValue(HRESULT status, const VARIANT& value);  // a type that owns nothing

  bool Registered() const { return components_.Registered(); }
  // Read these once the calls under test have returned.
  const std::vector<std::wstring>& Events() const { return components_.Calls().Events(); }
  void ClearEvents() { components_.ClearEvents(); }
  const std::vector<SentCommand>& Sent() const { return components_.Calls().Sent(); }
  // One command of the record, or, when there is none at that place, a test
  // failure and an empty command that matches no expectation.
  const SentCommand& SentAt(size_t index) const;
  const SentCommand& LastSent() const;
  int Created(FakeKind kind) const { return components_.Created(kind); }
  int Live(FakeKind kind) const { return components_.Live(kind); }  // still referenced
  int LiveObjects() const { return components_.LiveObjects(); }
  int OverReleases() const { return static_cast<int>(components_.OverReleases()); }
  LONG References() const { return components_.References(); }  // on all fake objects
  // Returns once every answer a responder delivers from another thread is made.
  void WaitForDeliveries() { components_.WaitForDeliveries(); }

 private:
  // fake::Responder: the answers the settings above give.
  HRESULT Create(fake::Kind kind) override;
  bool Answers(fake::Kind kind, REFIID iid) override;
  bool RefusedQueryWritesUngiven() override { return failedQueriesWriteUngiven; }
  HRESULT InitController(BSTR name) override;
  fake::Handout CreateServiceObject() override;
  fake::Binding BindUrl(long reserved, BSTR url) override;
  fake::Answer SendCommand(const fake::Command& command) override;
  HRESULT GetErrorText(fake::Kind target, BSTR* text) override;

  fake::Answer answer_;
  std::wstring answerText_;  // what a text answer points into
  fake::Components components_;  // last: made after the settings, gone before them
};
