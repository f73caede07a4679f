#include "enumerator/SortPolicy.h"

// The same table as Sort uses, one step at a time.
bool _TavSortBSTR::MustExchange(const wchar_t* lower, const wchar_t* higher, int mode) {
  bool exchange = false;
  WithExchangeTest(mode, [&](auto test) { exchange = test(lower, higher); });
  return exchange;
}
