#include "enumerator/SortPolicy.h"

#include "enumerator/NaturalCompare.h"

bool _TavSortBSTR::MustExchange(const wchar_t* lower, const wchar_t* higher, int mode) {
  switch (mode) {
    case kSortAscending:
      return names::OrdinalCompare(lower, higher) > 0;
    case kSortAscendingCaseBlind:
    case kSortAscendingCaseBlindAlt:
      return names::CaseBlindCompare(lower, higher) > 0;
    case kSortDescending:
      return names::OrdinalCompare(lower, higher) < 0;
    case kSortDescendingCaseBlind:
      return names::CaseBlindCompare(lower, higher) < 0;
    case kSortNatural:
      return names::NaturalCompare(lower, higher) > 0;
    case kSortNaturalCaseBlind:
      return names::NaturalCaseBlindCompare(lower, higher) > 0;
    case kSortNaturalMixed:
      return names::NaturalMixedCompare(lower, higher) > 0;
    default:
      return true;
  }
}
