#include "tests/support/FakeController.h"

#include <gtest/gtest.h>

#include "tests/support/AllocSeam.h"

namespace {

long LiveBstrs() { return seam::LiveBstrs(); }

}  // namespace

FakeController::FakeController(DWORD apartment)
    : components_(*this, {apartment, true, &LiveBstrs}) {}

FakeController::~FakeController() = default;

void FakeController::AnswerText(HRESULT status, const wchar_t* text) {
  answerText_ = text ? text : L"";
  answer_ = fake::Answer::Text(status, text ? answerText_.c_str() : nullptr,
                               static_cast<UINT>(answerText_.size()));
}

void FakeController::AnswerValue(HRESULT status, const VARIANT& value) {
  answer_ = fake::Answer::Value(status, value);
}

const SentCommand& FakeController::SentAt(size_t index) const {
  static const SentCommand kNone{};
  if (index < Sent().size()) return Sent()[index];
  ADD_FAILURE() << "no command " << index << " was sent; " << Sent().size() << " were";
  return kNone;
}

const SentCommand& FakeController::LastSent() const {
  if (Sent().empty()) return SentAt(0);
  return Sent().back();
}

HRESULT FakeController::Create(fake::Kind kind) {
  return kind == fake::Kind::kController ? createController : createBinder;
}

bool FakeController::Answers(fake::Kind, REFIID iid) {
  if (InlineIsEqualGUID(iid, IID_ITavCommandService)) return serviceAnswersCommand;
  if (InlineIsEqualGUID(iid, IID_ITavErrorSource)) return hasErrorSource;
  return true;
}

HRESULT FakeController::InitController(BSTR) { return initController; }

fake::Handout FakeController::CreateServiceObject() {
  if (FAILED(createServiceObject))
    return {createServiceObject,
            serviceWritesUngivenOnFailure ? fake::Give::kUngiven : fake::Give::kNothing};
  return {createServiceObject, serviceObjectIsNull ? fake::Give::kNothing : fake::Give::kObject};
}

fake::Binding FakeController::BindUrl(long, BSTR) {
  fake::Binding binding;
  binding.result = bindUrl;
  binding.status = bindStatus;
  if (FAILED(bindUrl))
    binding.give = bindWritesUncountedOnFailure ? fake::Give::kUncounted : fake::Give::kNothing;
  else
    binding.give = bindGivesObject ? fake::Give::kObject : fake::Give::kNothing;
  binding.data = L"bound";  // data that the caller must clear and not use
  return binding;
}

fake::Answer FakeController::SendCommand(const fake::Command& command) {
  if (whileSending) whileSending(command.url);
  if (respond) return respond(command);
  if (FAILED(sendResult)) return fake::Answer::Failure(sendResult);
  fake::Answer answer = answer_;
  answer.result = sendResult;
  return answer;
}

HRESULT FakeController::GetErrorText(fake::Kind, BSTR* text) {
  if (whileGivingErrorText) whileGivingErrorText();
  if (errorText && errorTextLength)
    *text = SysAllocStringLen(errorText, static_cast<UINT>(errorTextLength));
  else
    *text = errorText ? SysAllocString(errorText) : nullptr;
  return S_OK;
}
