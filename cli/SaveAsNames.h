#pragma once
// Why a SaveAs file name is refused, in words: by Kelvane, which puts the
// name unescaped into the controller's command, and by the simulator, which
// keeps the file under exactly that name beside the others. The rules are
// rules/'s; these are the client's words for them.
#include <windows.h>

// The rule of Kelvane's that `name` breaks, or null when it breaks none.
// `unit` receives the offending character for the rules that name one.
const wchar_t* ComponentRuleBroken(const wchar_t* name, wchar_t* unit);
// The rule of the simulator's that `name` breaks, or null when it breaks none.
const wchar_t* SimulatorRuleBroken(const wchar_t* name, wchar_t* unit);
