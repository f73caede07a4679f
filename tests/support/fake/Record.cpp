/*
 * Appends events and sent commands to two lists under one mutex, so that calls from several
 * threads can log at once.
 */
#include "tests/support/fake/Record.h"

#include <utility>

namespace fake {

void Record::Log(std::wstring event) {
  std::lock_guard<std::mutex> hold(mutex_);
  events_.push_back(std::move(event));
}

void Record::Add(SentCommand command) {
  std::lock_guard<std::mutex> hold(mutex_);
  sent_.push_back(std::move(command));
}

// The sent commands are kept.
void Record::ClearEvents() {
  std::lock_guard<std::mutex> hold(mutex_);
  events_.clear();
}

std::wstring Shown(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(L"<null>"); }

}  // namespace fake
