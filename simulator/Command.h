#pragma once
// The commands that a simulated controller understands, each one verb, the
// domain URL, an attribute and an argument:
//   "Get" "TypeNames" ""                        the TAB-terminated type names
//   "Get" "NumChilds" ""                        the number of types, in decimal
//   "Get" "SaveAs"    -File "name" -Mode Normal writes the domain to storage
//   "Set" "Reset"     ""                        restores the shipped contents
#include <windows.h>

#include "com/ScopedBstr.h"
#include "com/WideText.h"
#include "kelvane.h"
#include "simulator/Controller.h"

enum class CommandKind { TypeNames, NumChilds, SaveAs, Reset };

struct Command {
  CommandKind kind = CommandKind::TypeNames;
  WideText domain;
  WideText file;  // SaveAs only
};

// Reads a command sent to `controller`; refuses it with its text: E_INVALIDARG
// for a malformed URL, a URL of another controller or a malformed argument,
// E_NOTIMPL for an unknown command, ERROR_INVALID_NAME for a SaveAs name that
// is no plain file name.
HRESULT ParseCommand(const Controller& controller, const wchar_t* verb, const wchar_t* url,
                     const wchar_t* attribute, const wchar_t* argument, Command* out,
                     ScopedBstr* error);

// What a command came to: on success `data` holds the result text (or
// nothing), on failure the controller's error text (or nothing).
struct Outcome {
  HRESULT status = S_OK;
  ScopedBstr data;
};

void ExecuteCommand(const Controller& controller, const Command& command, Outcome* out);

// Moves `outcome` into a result record: `data` becomes VT_BSTR when there is
// a text, VT_EMPTY otherwise.
void StoreOutcome(Outcome* outcome, TavOutParams* out);
