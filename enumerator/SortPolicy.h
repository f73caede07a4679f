#pragma once
// _TavSortBSTR: the exchange test that decides each compare-exchange step of
// the enumerator's Sort.
#include "enumerator/NaturalCompare.h"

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

  // Calls `run(test)` once, where `test(lower, higher)` is MustExchange for
  // `mode` as a function object of its own type. A sort takes millions of
  // steps: choosing the comparison here, once, lets the network call it
  // directly instead of calling MustExchange and switching on the mode at
  // every step.
  template <class Run>
  static void WithExchangeTest(int mode, Run run) {
    switch (mode) {
      case kSortAscending:
        return run(ExchangeWhen<names::OrdinalCompare, kAbove>());
      case kSortAscendingCaseBlind:
      case kSortAscendingCaseBlindAlt:
        return run(ExchangeWhen<names::CaseBlindCompare, kAbove>());
      case kSortDescending:
        return run(ExchangeWhen<names::OrdinalCompare, kBelow>());
      case kSortDescendingCaseBlind:
        return run(ExchangeWhen<names::CaseBlindCompare, kBelow>());
      case kSortNatural:
        return run(ExchangeWhen<names::NaturalCompare, kAbove>());
      case kSortNaturalCaseBlind:
        return run(ExchangeWhen<names::NaturalCaseBlindCompare, kAbove>());
      case kSortNaturalMixed:
        return run(ExchangeWhen<names::NaturalMixedCompare, kAbove>());
      default:
        return run(Always());
    }
  }

 private:
  typedef int (*Comparison)(const wchar_t*, const wchar_t*);
  enum Side { kAbove, kBelow };  // the sign of the comparison that exchanges

  template <Comparison Compare, Side kSide>
  struct ExchangeWhen {
    bool operator()(const wchar_t* lower, const wchar_t* higher) const {
      const int c = Compare(lower, higher);
      return kSide == kAbove ? c > 0 : c < 0;
    }
  };
  struct Always {
    bool operator()(const wchar_t*, const wchar_t*) const { return true; }
  };
};
