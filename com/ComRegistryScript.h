#pragma once
// The registry script: the text that says which keys and values a module
// writes when it is registered and removes when it is unregistered.
//
//   HKCR                                  a root: HKCR, HKCU, HKLM or their long names
//   {
//       Name.1 = s 'Text'                 a key and its default value
//       {
//           val Other = d '5'             a named value: s text, d number
//       }
//       NoRemove Shared { ... }           never removed
//       ForceRemove {GUID} = s 'X' { }    removed with all its subkeys before it is written
//   }
//
// Names and values are bare words or quoted with '...' ('' is a quote).
// %NAME% is replaced by a caller's value, %% is a percent sign.
//
// Unregistration removes the keys that the script names, children first: a
// ForceRemove key with all it holds, any other key once nothing is left under
// it; NoRemove keys and root keys stay.
#include <windows.h>

#include <cstddef>

struct RegistryReplacement {
  const wchar_t* name;
  const wchar_t* value;
};

// Checks the whole script first (E_FAIL for a malformed one, nothing
// written), then applies it. A registry failure stops the run at once with
// its HRESULT; what was already done stays. E_OUTOFMEMORY when memory runs out.
HRESULT RunRegistryScript(const wchar_t* script, const RegistryReplacement* replacements,
                          size_t replacementCount, bool doRegister);
