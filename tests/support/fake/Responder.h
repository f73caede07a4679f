#pragma once
// What the fake controller-access components answer, decided call by call.
// fake::Components makes the COM objects and keeps their counts and the
// record; a Responder says what each call answers. Every method has the
// answer of a well-behaved controller, so a responder overrides only the
// calls it shapes. The responder is called on whatever thread the call
// arrives on: one shared by several threads keeps its own state safe.
#include <windows.h>
#include <oleauto.h>

#include "kelvane.h"

namespace fake {

enum class Kind { kController, kService, kBinder, kDomainObject };

// What a call that hands out an object writes to its out-parameter.
enum class Give {
  kObject,     // a new object of the fake, with a reference for the caller
  kNothing,    // nothing: the out-parameter stays as the caller left it
  kUngiven,    // the object that belongs to nobody (Components::Ungiven)
  kUncounted,  // a new object of the fake, with no reference for the caller
};

struct Handout {
  HRESULT result = S_OK;
  Give give = Give::kObject;  // kObject and kNothing are heard only on success
};

struct Binding {
  HRESULT result = S_OK;         // BindUrl's own result
  HRESULT status = S_OK;         // pOut->status, on success
  Give give = Give::kObject;     // on success: kObject or kNothing; on failure: kNothing or kUncounted
  const wchar_t* data = nullptr; // on success, pOut->data as a VT_BSTR copy of this text, if set
};

// One SendCommand as the target received it; valid during the call only.
struct Command {
  Kind target;  // kService or kDomainObject
  TavInParams* rip;
  BSTR verb, url, attribute, argument;
};

// Where an accepted command's answer goes.
enum class Delivery {
  kOut,            // into pOut, whatever the request's call type
  kCallbackNow,    // an asynchronous request's callback, before SendCommand returns;
                   // a synchronous request's pOut
  kCallbackLater,  // an asynchronous request's callback, from another thread after
                   // SendCommand returned; a synchronous request's pOut
};
// The callback is called directly, as a free-threaded controller would call
// it: from the sending thread (kCallbackNow) or from a thread of the
// multithreaded apartment (kCallbackLater), which the fake waits for before
// it goes (Components::WaitForDeliveries).

// What one command answers. The texts are not copied until the answer is
// delivered: they stay the responder's and must outlive the call.
struct Answer {
  HRESULT result = S_OK;  // SendCommand's own result; a failure delivers nothing
  HRESULT status = S_OK;
  enum class Data { kValue, kText, kNullText } kind = Data::kValue;
  VARIANT value = {};     // kValue: a type that owns nothing, copied bit for bit
  const wchar_t* text = nullptr;  // kText: a VT_BSTR copy of text[0, length)
  UINT length = 0;
  DWORD delayMs = 0;      // waited before the answer is delivered
  Delivery delivery = Delivery::kOut;

  static Answer Failure(HRESULT result) {
    Answer a;
    a.result = result;
    return a;
  }
  static Answer Text(HRESULT status, const wchar_t* text, UINT length) {
    Answer a;
    a.status = status;
    a.kind = text ? Data::kText : Data::kNullText;
    a.text = text;
    a.length = length;
    return a;
  }
  static Answer Value(HRESULT status, const VARIANT& value) {
    Answer a;
    a.status = status;
    a.value = value;
    return a;
  }
};

class Responder {
 public:
  virtual ~Responder() = default;
  // The class objects' CreateInstance of the OB and of the binder.
  virtual HRESULT Create(Kind /*kind*/) { return S_OK; }
  // Whether an object answers a query for one of its optional interfaces:
  // the service's ITavCommandService, the targets' ITavErrorSource.
  virtual bool Answers(Kind /*kind*/, REFIID /*iid*/) { return true; }
  // Whether a refused query still writes the ungiven object (a broken peer).
  virtual bool RefusedQueryWritesUngiven() { return false; }
  virtual HRESULT InitController(BSTR /*name*/) { return S_OK; }
  virtual Handout CreateServiceObject() { return {}; }
  virtual Binding BindUrl(long /*reserved*/, BSTR /*url*/) { return {}; }
  virtual Answer SendCommand(const Command& /*command*/) { return {}; }
  // The targets' GetErrorText; *text is null on entry.
  virtual HRESULT GetErrorText(Kind /*target*/, BSTR* /*text*/) { return S_OK; }
};

}  // namespace fake
