/*
 * Turns the texts of a request into a Command and carries it out for a controller. ParseCommand
 * settles the kind, the domain and, for SaveAs, the file name; ExecuteCommand relies on these and
 * checks none of them again. Failures of execution travel in the Outcome, not in a return value,
 * so that a worker can deliver them later. StoreOutcome comes last, since it empties the Outcome
 * that it moves into the caller's record.
 */
#include "simulator/Command.h"

#include <iterator>

#include "com/ReturnIfFailed.h"
#include "simulator/DomainStore.h"
#include "simulator/DomainUrl.h"
#include "simulator/Failure.h"
#include "simulator/FileNames.h"

namespace {

// The comparison is exact, case included, and a null text matches nothing: a null verb ends as an
// unknown command.
bool Is(const wchar_t* text, const wchar_t* expected) { return text && wcscmp(text, expected) == 0; }
bool IsEmpty(const wchar_t* text) { return !text || !*text; }

const wchar_t* OrEmpty(const wchar_t* text) { return text ? text : L""; }

HRESULT UnknownCommand(ScopedBstr* error, const wchar_t* verb, const wchar_t* attribute) {
  return Fail(error, E_NOTIMPL,
              {L"unknown command \"", OrEmpty(verb), L"\" \"", OrEmpty(attribute),
               L"\"; the controller knows \"Get\" \"TypeNames\", \"Get\" \"NumChilds\", "
               L"\"Get\" \"SaveAs\" and \"Set\" \"Reset\""});
}

// -File "name" -Mode Normal, nothing more, nothing less.
HRESULT ParseSaveAsArgument(const wchar_t* argument, WideText* file, ScopedBstr* error) {
  static const wchar_t kHead[] = L"-File \"";
  static const wchar_t kTail[] = L"\" -Mode Normal";
  // std::size counts the terminating null, hence the 1 taken off: head is 7 and tail is 14.
  const size_t head = std::size(kHead) - 1;
  const size_t tail = std::size(kTail) - 1;
  const wchar_t* text = OrEmpty(argument);
  const size_t length = wcslen(text);
  // The length test must come first: it keeps the tail's start inside the text and the subtraction
  // below from wrapping. It also stops one quote from serving both ends: -File " -Mode Normal has
  // 20 characters, fewer than 21, and is refused.
  if (length < head + tail || wcsncmp(text, kHead, head) != 0 ||
      wcscmp(text + length - tail, kTail) != 0) {
    return Fail(error, E_INVALIDARG,
                {L"malformed SaveAs argument \"", text, L"\": expected -File \"name\" -Mode Normal"});
  }
  file->Clear();
  // For -File "a.txt" -Mode Normal the length is 26, which leaves 26 - 7 - 14 = 5 characters for
  // the name. An empty name gets this far and is left to CheckFileName.
  file->Append(text + head, length - head - tail);
  if (!file->Ok()) return E_OUTOFMEMORY;
  return CheckFileName(file->Get(), L"SaveAs file name", error);
}

}  // namespace

HRESULT ParseCommand(const Controller& controller, const wchar_t* verb, const wchar_t* url,
                     const wchar_t* attribute, const wchar_t* argument, Command* out,
                     ScopedBstr* error) {
  WideText urlController;
  RETURN_IF_FAILED(ParseDomainUrl(url, &urlController, &out->domain, error));
  if (wcscmp(urlController.Get(), controller.Name()) != 0) {
    return Fail(error, E_INVALIDARG,
                {L"URL \"", url, L"\" names controller \"", urlController.Get(),
                 L"\", but this connection is to controller \"", controller.Name(), L"\""});
  }
  if (Is(verb, L"Get") && Is(attribute, L"TypeNames")) {
    out->kind = CommandKind::TypeNames;
  } else if (Is(verb, L"Get") && Is(attribute, L"NumChilds")) {
    out->kind = CommandKind::NumChilds;
  } else if (Is(verb, L"Get") && Is(attribute, L"SaveAs")) {
    out->kind = CommandKind::SaveAs;
    // Returns at once, because SaveAs is the one command with an argument; the others go on to the
    // check that theirs is null or empty.
    return ParseSaveAsArgument(argument, &out->file, error);
  } else if (Is(verb, L"Set") && Is(attribute, L"Reset")) {
    out->kind = CommandKind::Reset;
  } else {
    return UnknownCommand(error, verb, attribute);
  }
  if (!IsEmpty(argument)) {
    return Fail(error, E_INVALIDARG,
                {L"\"", verb, L"\" \"", attribute, L"\" takes no argument, not \"", argument, L"\""});
  }
  return S_OK;
}

void ExecuteCommand(const Controller& controller, const Command& command, Outcome* out) {
  out->data.Reset();
  const wchar_t* domain = command.domain.Get();
  HRESULT hr = S_OK;
  switch (command.kind) {
    case CommandKind::TypeNames:
    case CommandKind::NumChilds: {
      ComPtr<ParsedDomain> parsed;
      // `data` receives the error text if the read fails; on success the result text takes its
      // place below.
      hr = ReadDomain(controller, domain, &parsed, &out->data);
      if (SUCCEEDED(hr) && command.kind == CommandKind::TypeNames) {
        hr = parsed->list.packed.ToBstr(&out->data);
      } else if (SUCCEEDED(hr)) {
        WideText count;
        count.AppendDecimal(parsed->list.count);
        hr = count.ToBstr(&out->data);
      }
      break;
    }
    case CommandKind::SaveAs:
      hr = SaveDomainAs(controller, domain, command.file.Get(), &out->data);
      break;
    case CommandKind::Reset:
      hr = ResetDomain(controller, domain, &out->data);
      break;
  }
  out->status = hr;
}

void StoreOutcome(Outcome* outcome, TavOutParams* out) {
  // Frees what the record held before, so the caller must pass an initialized VARIANT; it is left
  // VT_EMPTY if there is no text.
  VariantClear(&out->data);
  out->status = outcome->status;
  if (outcome->data) {
    out->data.vt = VT_BSTR;
    // Ownership of the string passes to the record, whose holder frees it with VariantClear.
    out->data.bstrVal = outcome->data.Release();
  }
}
