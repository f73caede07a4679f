/*
 * Picks a class test by filter mode and runs it along the name, stopping at the first unit that
 * fails.
 */
#include "enumerator/FilterPolicy.h"

#include "enumerator/CharClass.h"

namespace {

template <class InClass>
bool AllOf(const wchar_t* name, InClass inClass) {
  // A null name never enters the loop, so it passes like an empty one.
  for (; name && *name; ++name) {
    if (!inClass(*name)) return false;
  }
  return true;
}

bool IsAlnumUnit(wchar_t unit) { return IsAlphaUnit(unit) || IsDigitUnit(unit); }

}  // namespace

bool _TavFilterBSTR::Passes(const wchar_t* name, int mode) {
  switch (mode) {
    case TavFilterLetters:
      return AllOf(name, IsAlphaUnit);
    case TavFilterDigits:
      return AllOf(name, IsDigitUnit);
    case TavFilterLettersOrDigits:
      return AllOf(name, IsAlnumUnit);
    default:
      return true;
  }
}
