#pragma once
// Why Kelvane refuses a SaveAs file name, in words: it puts the name
// unescaped into the controller's command. The rule is rules/'s; these are
// the client's words for it. (Why a controller refuses a name is its own
// to say, in its error text.)
#include <windows.h>

// The rule of Kelvane's that `name` breaks, or null when it breaks none.
// `unit` receives the offending character for the rules that name one.
const wchar_t* ComponentRuleBroken(const wchar_t* name, wchar_t* unit);
