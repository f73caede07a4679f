#pragma once
// _TavSortBSTR: the exchange test that decides each compare-exchange step of
// the enumerator's Sort.
#include "enumerator/NaturalCompare.h"
#include "kelvane.h"  // TavSortMode

class _TavSortBSTR {
 public:
  // Whether `lower` (at the lower index) and `higher` change places. A mode
  // outside TavSortMode exchanges at every step, which gives a fixed
  // rearrangement that depends only on the number of names.
  static bool MustExchange(const wchar_t* lower, const wchar_t* higher, int mode);

  // Calls `run(test)` once, where `test(lower, higher)` is MustExchange for
  // `mode` as a function object of its own type. A sort takes millions of
  // steps: choosing the comparison here, once, lets the network call it
  // directly instead of calling MustExchange and switching on the mode at
  // every step.
  template <class Run>
  static void WithExchangeTest(int mode, Run run) {
    switch (mode) {
      case TavSortAscending:
        return run(ExchangeWhen<OrdinalCompare, kAbove>());
      case TavSortAscendingCaseBlind:
      case TavSortAscendingCaseBlindAlt:
        return run(ExchangeWhen<CaseBlindCompare, kAbove>());
      case TavSortDescending:
        return run(ExchangeWhen<OrdinalCompare, kBelow>());
      case TavSortDescendingCaseBlind:
        return run(ExchangeWhen<CaseBlindCompare, kBelow>());
      case TavSortNatural:
        return run(ExchangeWhen<NaturalCompare, kAbove>());
      case TavSortNaturalCaseBlind:
        return run(ExchangeWhen<NaturalCaseBlindCompare, kAbove>());
      case TavSortNaturalMixed:
        return run(ExchangeWhen<NaturalMixedCompare, kAbove>());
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
