#pragma once
// What every hint is made of: the one-line "kelvane: hint: ..." text, the
// registered paths it names, and the commands that mend a missing piece,
// naming it where it lies. All of it is WideText, as long as it needs to be:
// a hint is never cut short (one that memory cannot hold is not written).
#include <windows.h>

#include <initializer_list>

#include "com/WideText.h"

// Writes "kelvane: hint: " and the pieces, as one line on stderr.
void Hint(std::initializer_list<const wchar_t*> pieces);
void Hint(const WideText& text);

// Cuts `path` after its last separator, keeping the separator.
void KeepFolder(WideText* path);

// The string `value` (null: the default one) of the key
// HKEY_CLASSES_ROOT\`tree`\{guid}[\`sub`] in the registry view `view`
// (KEY_WOW64_32KEY or KEY_WOW64_64KEY), without the quotes around it, into
// `text`; false when it is not there, empty, or memory ran out.
bool RegisteredText(const wchar_t* tree, REFGUID guid, const wchar_t* sub, const wchar_t* value, REGSAM view,
                    WideText* text);
// The folder, with its separator, of the 32-bit in-process server that is
// registered for `clsid`; false when none is.
bool RegisteredServerFolder(REFCLSID clsid, WideText* folder);

// Which side of Kelvane a shipped file belongs to: the 32-bit side (the
// component, its proxy/stub, the surrogate, the simulator) or this
// program's own bitness (its proxy/stub).
enum class Side { ThirtyTwoBit, Own };

// The command that registers the DLL `name` of `side`: regsvr32 (through
// wine under Wine) and its full path where it is found, as in the SDK and
// the packages; else its name alone.
void RegisterCommand(const wchar_t* name, Side side, WideText* command);
// The command that writes the hosting out of process: the surrogate's
// /RegServer.
void RegisterHostingCommand(WideText* command);
