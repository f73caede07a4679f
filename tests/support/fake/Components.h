#pragma once
// fake::Components: the controller-access components that a test, the load
// test or the bench puts in place of a controller (the OB, the BSO with its
// command service, the URL binder, the bound domain object and the targets'
// error sources). Constructing one registers class objects under
// CLSID_TavControllerObject and CLSID_TavUrlBinder with CoRegisterClassObject,
// so that the component's own CoCreateInstance finds them; destroying it
// revokes them. A Responder (Responder.h) decides what each call answers.
//
// Every object made is kept until the fake goes, so that a release too many
// is counted instead of crashing; the counts are exact across threads. With
// `record`, every call is logged (Record.h); without, a call costs no more
// than its answer, as the bench needs. Release every object the component
// holds before the fake goes, and make one fake at a time per apartment: a
// second registration of the same classes would be ambiguous.
#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "com/ComApartment.h"
#include "kelvane.h"
#include "tests/support/fake/Record.h"
#include "tests/support/fake/Responder.h"

namespace fake {

struct Setup {
  // The apartment the constructing thread enters for the fake's life; none:
  // the thread is in one already and stays as it is.
  std::optional<DWORD> apartment;
  bool record = false;
  // Read into each recorded command while it runs (a live-string count).
  long (*liveStrings)() = nullptr;
};

class FakeObject;
class FakeFactory;
class UngivenObject;

class Components {
 public:
  Components(Responder& responder, const Setup& setup);
  ~Components();
  Components(const Components&) = delete;
  Components& operator=(const Components&) = delete;

  bool Registered() const { return registered_; }
  const Record& Calls() const { return record_; }
  void ClearEvents() { record_.ClearEvents(); }

  int Created(Kind kind) const;
  int Live(Kind kind) const;  // objects of that kind still referenced
  int LiveObjects() const;
  LONG References() const;    // the references held on all objects together
  LONG OverReleases() const { return overReleases_; }  // releases of an object that had none

  // A new domain object with one reference for the caller, to send to it
  // directly (a baseline of the component's own sends).
  ITavDomainObject* NewDomainObject();
  // What a broken peer writes without giving it out: it belongs to nobody,
  // every call on it is logged, and its GetErrorText hands out "ungiven text".
  IUnknown* Ungiven() const;
  // Returns once every answer delivered from another thread has been made.
  void WaitForDeliveries();

  // Used by the objects.
  Responder& Responds() { return responder_; }
  bool Recording() const { return recording_; }
  void Log(std::wstring event);
  void RecordSent(SentCommand command);
  long LiveStrings() const { return liveStrings_ ? liveStrings_() : -1; }
  FakeObject* Make(Kind kind);
  void CountOverRelease() { InterlockedIncrement(&overReleases_); }
  void DeliverLater(std::thread delivery);

 private:
  Responder& responder_;
  const bool recording_;
  long (*const liveStrings_)();
  std::optional<ComApartment> apartment_;  // left before the objects are deleted
  Record record_;
  bool registered_ = false;
  DWORD controllerCookie_ = 0;
  DWORD binderCookie_ = 0;
  std::unique_ptr<FakeFactory> controllerFactory_, binderFactory_;
  std::unique_ptr<UngivenObject> ungiven_;
  mutable std::mutex mutex_;  // guards the objects and the deliveries
  std::vector<std::unique_ptr<FakeObject>> objects_;
  std::vector<std::thread> deliveries_;
  volatile LONG overReleases_ = 0;
};

}  // namespace fake
