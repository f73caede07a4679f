#pragma once
// SendCommand as both command targets (the command service and a domain
// object) carry it out. A command is checked first; a refused one fails the
// call, with its text in the target's error slot. A synchronous request
// (`rip` null or callType Sync) is then carried out at once and its outcome
// left in `pOut`. Any other request is queued: the call returns S_OK, and
// the worker later carries it out and calls the request's ITavCallback once
// with the outcome and the request's userDef.
#include <windows.h>

#include "kelvane.h"
#include "simulator/Controller.h"
#include "simulator/ErrorTextSlot.h"
#include "simulator/WorkQueue.h"

HRESULT DispatchCommand(Controller& controller, WorkQueue* queue, ErrorTextSlot* errors,
                        TavInParams* rip, TavOutParams* pOut, BSTR verb, BSTR url, BSTR attribute,
                        BSTR argument);
