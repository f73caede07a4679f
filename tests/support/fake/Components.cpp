/*
 * Registers two class factories with COM, keeps the objects made for the component and counts the
 * references held on them. New objects join one list under the mutex and stay in it until
 * destruction, so the counters can still read an object whose last reference has gone. Threads
 * that deliver late answers are kept beside them and joined before the classes are revoked.
 */
#include "tests/support/fake/Components.h"

#include <utility>

#include "tests/support/fake/Objects.h"

namespace fake {

Components::Components(Responder& responder, const Setup& setup)
    : responder_(responder),
      recording_(setup.record),
      liveStrings_(setup.liveStrings),
      controllerFactory_(new FakeFactory(*this, Kind::kController)),
      binderFactory_(new FakeFactory(*this, Kind::kBinder)),
      ungiven_(new UngivenObject(*this)) {
  // Entered before the registrations below, which need COM initialised on this thread.
  if (setup.apartment) apartment_.emplace(*setup.apartment);
  registered_ = SUCCEEDED(CoRegisterClassObject(CLSID_TavControllerObject, controllerFactory_.get(),
                                                CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                                &controllerCookie_)) &&
                SUCCEEDED(CoRegisterClassObject(CLSID_TavUrlBinder, binderFactory_.get(),
                                                CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                                &binderCookie_));
}

Components::~Components() {
  WaitForDeliveries();
  // A cookie of 0 means that registration never succeeded. Both classes are revoked before this
  // thread leaves its apartment.
  if (controllerCookie_) CoRevokeClassObject(controllerCookie_);
  if (binderCookie_) CoRevokeClassObject(binderCookie_);
  apartment_.reset();
}

IUnknown* Components::Ungiven() const { return ungiven_.get(); }

ITavDomainObject* Components::NewDomainObject() {
  ITavDomainObject* made = nullptr;
  // Make returns an object with no reference; a successful query adds the one the caller owns.
  Make(Kind::kDomainObject)->Identity()->QueryInterface(IID_ITavDomainObject,
                                                        reinterpret_cast<void**>(&made));
  return made;
}

void Components::Log(std::wstring event) { record_.Log(std::move(event)); }

void Components::RecordSent(SentCommand command) { record_.Add(std::move(command)); }

FakeObject* Components::Make(Kind kind) {
  std::unique_ptr<FakeObject> made = NewObject(*this, kind);
  std::lock_guard<std::mutex> hold(mutex_);
  objects_.push_back(std::move(made));
  return objects_.back().get();
}

void Components::DeliverLater(std::thread delivery) {
  std::lock_guard<std::mutex> hold(mutex_);
  deliveries_.push_back(std::move(delivery));
}

void Components::WaitForDeliveries() {
  for (;;) {
    std::vector<std::thread> running;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      running.swap(deliveries_);
    }
    if (running.empty()) return;
    // Joined without the mutex, because a callback may send again and queue another delivery
    // through DeliverLater, which takes it. The next round picks that one up.
    for (std::thread& delivery : running) delivery.join();
  }
}

int Components::Created(Kind kind) const {
  std::lock_guard<std::mutex> hold(mutex_);
  int n = 0;
  for (const auto& object : objects_) n += object->TheKind() == kind;
  return n;
}

int Components::Live(Kind kind) const {
  std::lock_guard<std::mutex> hold(mutex_);
  int n = 0;
  // Of three objects made and one fully released, Created says 3 and Live says 2.
  for (const auto& object : objects_) n += object->TheKind() == kind && object->Refs() > 0;
  return n;
}

int Components::LiveObjects() const {
  std::lock_guard<std::mutex> hold(mutex_);
  int n = 0;
  for (const auto& object : objects_) n += object->Refs() > 0;
  return n;
}

LONG Components::References() const {
  std::lock_guard<std::mutex> hold(mutex_);
  LONG n = 0;
  for (const auto& object : objects_) n += object->Refs();
  return n;
}

}  // namespace fake
