/*
 * Answers each command with one of two texts prepared ahead of the timed runs. AnswerTypeNames and
 * AnswerCount store a text and rebuild its answer, which SendCommand then only has to select.
 */
#include "bench/common/AnsweringController.h"

namespace bench {

AnsweringController::AnsweringController() : components_(*this, {}) {
  domain_.Attach(components_.NewDomainObject());
}

AnsweringController::~AnsweringController() { domain_.Reset(); }

namespace {

// The answer of a prepared text; nothing prepared yet: an empty text.
fake::Answer Prepared(const ScopedBstr& text) {
  return fake::Answer::Text(S_OK, text ? text.Get() : L"", text.Length());
}

}  // namespace

void AnsweringController::AnswerTypeNames(BSTR packedList) {
  // SysStringLen reads the stored length, so an embedded null does not shorten it.
  typeNames_.AssignLen(packedList, SysStringLen(packedList));
  typeNamesAnswer_ = Prepared(typeNames_);
}

void AnsweringController::AnswerCount(const wchar_t* count) {
  count_.Assign(count);
  countAnswer_ = Prepared(count_);
}

fake::Answer AnsweringController::SendCommand(const fake::Command& command) {
  // Every target other than kService gets the count.
  return command.target == fake::Kind::kService ? typeNamesAnswer_ : countAnswer_;
}

}  // namespace bench
