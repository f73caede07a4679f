#pragma once
// What every hint is made of: the one-line "kelvane: hint: ..." text, paths
// cut and joined without overflowing, and the commands that mend a missing
// piece, naming it where it lies.
#include <windows.h>

#include <initializer_list>

constexpr size_t kPathChars = 32768;              // the longest path Windows has
constexpr size_t kCommandChars = kPathChars + 64;  // a path and the words around it

// Writes "kelvane: hint: " and the pieces, as one line on stderr.
void Hint(std::initializer_list<const wchar_t*> pieces);

// Cuts `path` after its last separator, keeping the separator.
void KeepFolder(wchar_t* path);
// Appends `more` to the text in `buffer` of `capacity` characters; a text
// that would not fit is left as it was.
void Append(wchar_t* buffer, size_t capacity, const wchar_t* more);
// Drops the quotes around a registered path.
void Unquote(wchar_t* path);

// The string `value` (null: the default one) of the key
// HKEY_CLASSES_ROOT\`tree`\{guid}[\`sub`] in the registry view `view`
// (KEY_WOW64_32KEY or KEY_WOW64_64KEY), without quotes, into `text` of
// kPathChars; false when it is not there or empty.
bool RegisteredText(const wchar_t* tree, REFGUID guid, const wchar_t* sub, const wchar_t* value, REGSAM view,
                    wchar_t* text);
// The folder, with its separator, of the 32-bit in-process server that is
// registered for `clsid`; false when none is.
bool RegisteredServerFolder(REFCLSID clsid, wchar_t* folder);

// Which side of Kelvane a shipped file belongs to: the 32-bit side (the
// component, its proxy/stub, the surrogate, the simulator) or this
// program's own bitness (its proxy/stub).
enum class Side { ThirtyTwoBit, Own };

// The command that registers the DLL `name` of `side`: regsvr32 (through
// wine under Wine) and its full path where it is found, as in the SDK and
// the packages; else its name alone.
void RegisterCommand(const wchar_t* name, Side side, wchar_t* command);
// The command that writes the hosting out of process: the surrogate's
// /RegServer.
void RegisterHostingCommand(wchar_t* command);
