#pragma once
// _TavSortBSTR: the exchange test that decides each compare-exchange step of
// the enumerator's Sort.

// The sort modes. Every other value exchanges at every step, which gives a
// fixed rearrangement that depends only on the number of names.
enum TavSortMode {
  kSortAscending = 1,
  kSortAscendingCaseBlind = 2,
  kSortAscendingCaseBlindAlt = 3,  // the same order as 2
  kSortDescending = 4,
  kSortDescendingCaseBlind = 5,
  kSortNatural = 6,
  kSortNaturalCaseBlind = 7,
  kSortNaturalMixed = 8,
};

class _TavSortBSTR {
 public:
  // Whether `lower` (at the lower index) and `higher` change places.
  static bool MustExchange(const wchar_t* lower, const wchar_t* higher, int mode);
};
