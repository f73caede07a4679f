#pragma once
// _TavFilterBSTR: the test that Next applies to each element while a filter
// is on.

#include "kelvane.h"  // TavFilterMode

class _TavFilterBSTR {
 public:
  // Whether every code unit of `name` is of the mode's class. The empty name
  // passes every mode, and a mode outside 1..3 passes every name.
  static bool Passes(const wchar_t* name, int mode);
};
