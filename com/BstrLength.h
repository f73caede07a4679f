#pragma once
// A BSTR whose byte length is odd ends in half a character: its length in
// characters leaves that byte out, while its text up to the null takes it
// in, together with a byte of the null. A check that reads one and a command
// built from the other would see two texts, so such a string reaches no
// command.
#include <windows.h>
#include <oleauto.h>

inline bool HasWholeCharacters(BSTR text) { return !text || SysStringByteLen(text) % 2 == 0; }
