#pragma once
// A controller that answers from a prepared text, for the synchronous
// workloads. It is as cheap as a controller can be: no logging, no checks.
// Constructing it registers class objects for the OB and the URL binder with
// CoRegisterClassObject, so that Init's own CoCreateInstance (class context
// 23) finds them; destroying it revokes them. COM must be initialised on the
// thread first.
//
// Every SendCommand answers status S_OK and a fresh VT_BSTR copy of the
// target's prepared text: the type-name list for the command service, the
// count for the domain object. The caller owns and clears that copy.
#include <windows.h>
#include <oleauto.h>

#include "kelvane.h"

namespace bench {

class AnsweringController {
 public:
  AnsweringController();
  ~AnsweringController();
  AnsweringController(const AnsweringController&) = delete;
  AnsweringController& operator=(const AnsweringController&) = delete;

  bool Registered() const { return registered_; }
  // The texts the two targets answer with; copied, so the caller's stay its own.
  void AnswerTypeNames(BSTR packedList);
  void AnswerCount(const wchar_t* count);

  // The domain object, to call its SendCommand directly: the baseline of the
  // request frame.
  ITavDomainObject* DomainObject();

 private:
  bool registered_ = false;
  DWORD controllerCookie_ = 0;
  DWORD binderCookie_ = 0;
};

}  // namespace bench
