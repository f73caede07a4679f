#pragma once
// A controller that answers from a prepared text, for the synchronous
// workloads: the one fake of the controller-access components
// (fake::Components), recording nothing, so that a send costs no more than
// its answer's copy. Constructing it registers class objects for the OB and
// the URL binder with CoRegisterClassObject, so that Init's own
// CoCreateInstance (class context 23) finds them; destroying it revokes them.
// COM must be initialised on the thread first.
//
// Every SendCommand answers status S_OK and a fresh VT_BSTR copy of the
// target's prepared text: the type-name list for the command service, the
// count for the domain object. The caller owns and clears that copy.
#include <windows.h>
#include <oleauto.h>

#include "com/ComPtr.h"
#include "com/ScopedBstr.h"
#include "kelvane.h"
#include "tests/support/fake/Components.h"

namespace bench {

class AnsweringController : private fake::Responder {
 public:
  AnsweringController();
  ~AnsweringController() override;
  AnsweringController(const AnsweringController&) = delete;
  AnsweringController& operator=(const AnsweringController&) = delete;

  bool Registered() const { return components_.Registered(); }
  // The texts the two targets answer with; copied, so the caller's stay its own.
  void AnswerTypeNames(BSTR packedList);
  void AnswerCount(const wchar_t* count);

  // A domain object of the same fake, to call its SendCommand directly: the
  // baseline of the request frame.
  ITavDomainObject* DomainObject() { return domain_.Get(); }

 private:
  fake::Answer SendCommand(const fake::Command& command) override;

  ScopedBstr typeNames_, count_;
  fake::Answer typeNamesAnswer_ = fake::Answer::Text(S_OK, L"", 0);
  fake::Answer countAnswer_ = typeNamesAnswer_;
  fake::Components components_;
  ComPtr<ITavDomainObject> domain_;  // released before the fake goes
};

}  // namespace bench
