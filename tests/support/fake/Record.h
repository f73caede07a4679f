#pragma once
// The record of every call on the fake controller-access components, in the
// order they happened, kept when the fake is made to record. Safe to add to
// from several threads; read it once the calls under test have returned.
//
// Events:
//   "OB created" / "OB not created"  "OB.InitController(<name>)"  "OB.CreateServiceObject"
//   "BSO.QueryInterface(ITavCommandService)"  "Binder created" / "Binder not created"
//   "Binder.BindUrl(<reserved>, <url>, ITavDomainObject|other)"
//   "<target>.SendCommand"  "<target>.QueryInterface(ITavErrorSource)"
//   "<target>.GetErrorText"  "<name> freed" (the last reference went)
//   "Ungiven.<method>" (any call on the ungiven object)
// where <target> is "BSO" or "Domain" and a null text reads "<null>". Only
// these two queries are logged.
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "kelvane.h"

namespace fake {

// One SendCommand as the target saw it.
struct SentCommand {
  std::wstring target;  // L"BSO" (the command service) or L"Domain"
  TavInParams* rip;     // the pointer exactly as it arrived
  std::wstring verb, url, attribute, argument;  // L"<null>" for a null text
  BSTR urlPointer;      // to prove the stored URL is passed itself
  bool textsAreBstrs;   // verb, attribute, argument: non-null, length prefix == text
  bool outZeroed;       // pOut's 32 bytes were all zero on entry
  long liveBstrsInCall; // the live-string count the fake was given, while the call ran
};

class Record {
 public:
  void Log(std::wstring event);
  void Add(SentCommand command);
  const std::vector<std::wstring>& Events() const { return events_; }
  const std::vector<SentCommand>& Sent() const { return sent_; }
  void ClearEvents();

 private:
  std::mutex mutex_;
  std::vector<std::wstring> events_;
  std::vector<SentCommand> sent_;
};

// A text as the record shows it: L"<null>" for a null one.
std::wstring Shown(const wchar_t* text);

}  // namespace fake
