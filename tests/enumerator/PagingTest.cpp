// Next, Skip and Reset: results, counts and the position.
#include <gtest/gtest.h>

#include "com/ScopedBstr.h"
#include "tests/enumerator/EnumTestSupport.h"
#include "tests/support/AllocSeam.h"

namespace {

using enumtest::Names;

// Pages through enumerators made by MakeEnum and checks the HRESULT, the count and the names still
// to come. Slots and counts are preset to kSentinel and kUnwritten, so an output left alone
// differs from one set to null or zero. kSentinel points at no string and must not reach
// SysFreeString. Where a test ends with RemainingNames, that shows where its calls left the
// position.
BSTR const kSentinel = reinterpret_cast<BSTR>(static_cast<UINT_PTR>(0x5a5a5a5a));
const ULONG kUnwritten = 0xA5A5u;

TEST(PagingTest, NextPagesToTheEnd) {
  ComPtr<IEnumTypeNames> e = enumtest::MakeEnum({L"A", L"B", L"C"});
  enumtest::Fetched f = enumtest::Next(e.Get(), 2);
  EXPECT_EQ(S_OK, f.hr);
  EXPECT_EQ(2u, f.count);
  EXPECT_EQ((Names{L"A", L"B"}), f.names);

  // S_FALSE means fewer than asked for, not nothing: C is still delivered and counted.
  f = enumtest::Next(e.Get(), 2);
  EXPECT_EQ(S_FALSE, f.hr);
  EXPECT_EQ(1u, f.count);
  EXPECT_EQ((Names{L"C"}), f.names);

  f = enumtest::Next(e.Get(), 1);
  EXPECT_EQ(S_FALSE, f.hr);
  EXPECT_EQ(0u, f.count);
}

TEST(PagingTest, NextOfZeroWithACountFetchesNothingAndStays) {
  ComPtr<IEnumTypeNames> e = enumtest::MakeEnum({L"A", L"B"});
  BSTR slot = kSentinel;
  ULONG fetched = kUnwritten;
  EXPECT_EQ(S_OK, e->RemNext(0, &slot, &fetched));
  EXPECT_EQ(0u, fetched);
  EXPECT_EQ(kSentinel, slot);
  EXPECT_EQ((Names{L"A", L"B"}), RemainingNames(e.Get()));
}

// With one name asked for, the HRESULT alone tells whether it came, so the count pointer may be
// null.
TEST(PagingTest, NextOfOneNeedsNoCount) {
  ComPtr<IEnumTypeNames> e = enumtest::MakeEnum({L"A"});
  ScopedBstr name;
  EXPECT_EQ(S_OK, e->RemNext(1, name.Receive(), nullptr));
  EXPECT_STREQ(L"A", name.Get());
  EXPECT_EQ(S_FALSE, e->RemNext(1, name.Receive(), nullptr));
}

TEST(PagingTest, NextRefusesMissingPointersAndWritesNothing) {
  enum Given : unsigned { kNeither = 0, kArray = 1, kFetched = 2 };  // the pointers passed
  struct Row {
    ULONG count;
    unsigned given;  // Given flags
  };
  // A zero count excuses neither pointer. One name with an array but no count is left out, as that
  // call is valid.
  const Row rows[] = {
      {0, kFetched}, {1, kFetched}, {1, kNeither}, {0, kArray}, {2, kArray},
  };
  // One enumerator serves all the rows, so a refused call that moved the position would show in
  // the final check.
  ComPtr<IEnumTypeNames> e = enumtest::MakeEnum({L"A", L"B"});
  for (const Row& r : rows) {
    const bool withArray = r.given & kArray, withFetched = r.given & kFetched;
    SCOPED_TRACE(testing::Message() << "count " << r.count << ", array " << withArray
                                    << ", fetched " << withFetched);
    BSTR slots[2] = {kSentinel, kSentinel};
    ULONG fetched = kUnwritten;
    EXPECT_EQ(E_POINTER, e->RemNext(r.count, withArray ? slots : nullptr,
                                    withFetched ? &fetched : nullptr));
    EXPECT_EQ(kSentinel, slots[0]);
    EXPECT_EQ(kUnwritten, fetched);
  }
  EXPECT_EQ((Names{L"A", L"B"}), RemainingNames(e.Get()));
}

TEST(PagingTest, NoNamesIsAnEndNotAFailure) {
  ComPtr<IEnumTypeNames> e = enumtest::MakeEnum({});
  enumtest::Fetched f = enumtest::Next(e.Get(), 1);
  EXPECT_EQ(S_FALSE, f.hr);
  EXPECT_EQ(0u, f.count);
  EXPECT_EQ(S_OK, e->Skip(0));
  EXPECT_EQ(S_FALSE, e->Skip(1));
}

TEST(PagingTest, SkipAndReset) {
  ComPtr<IEnumTypeNames> e = enumtest::MakeEnum({L"A", L"B", L"C"});
  EXPECT_EQ(S_OK, e->Skip(2));
  // Only C is left, so this passes it, stops at the end and reports the shortfall.
  EXPECT_EQ(S_FALSE, e->Skip(2));
  EXPECT_EQ(0u, enumtest::Next(e.Get(), 1).count);
  EXPECT_EQ(S_OK, e->Skip(0));
  EXPECT_EQ(S_OK, e->Reset());
  EXPECT_EQ((Names{L"A"}), enumtest::Next(e.Get(), 1).names);
  EXPECT_EQ(S_OK, e->Skip(2));  // exactly what remains
  EXPECT_EQ(0u, enumtest::Next(e.Get(), 1).count);
}

// A copy that fails takes back every copy the call already handed out and
// leaves no slot pointing at a freed string.
TEST(PagingTest, NextOutOfMemoryFreesItsCopiesAndNullsTheirSlots) {
  ComPtr<IEnumTypeNames> e = enumtest::MakeEnum({L"A", L"B", L"C", L"D"});
  // Counted after MakeEnum, so the enumerator's own strings are part of the baseline.
  const long liveBefore = seam::LiveBstrs();
  BSTR slots[4] = {kSentinel, kSentinel, kSentinel, kSentinel};
  ULONG fetched = kUnwritten;
  {
    // A and B are copied and the copy of C fails, so slots 0 to 2 become null and slot 3 is never
    // reached.
    seam::ScopedFailure third(3);
    EXPECT_EQ(E_OUTOFMEMORY, e->RemNext(4, slots, &fetched));
  }
  EXPECT_EQ(0u, fetched);
  EXPECT_EQ(nullptr, slots[0]);
  EXPECT_EQ(nullptr, slots[1]);
  EXPECT_EQ(nullptr, slots[2]);
  EXPECT_EQ(kSentinel, slots[3]);
  EXPECT_EQ(liveBefore, seam::LiveBstrs());
  // What the call copied stays consumed; the position is at the failed name.
  EXPECT_EQ((Names{L"C", L"D"}), RemainingNames(e.Get()));
}

TEST(PagingTest, NextOutOfMemoryUnderAFilterKeepsWhatItPassedOver) {
  ComPtr<IEnumTypeNames> e = enumtest::MakeEnum({L"1", L"a", L"2", L"b"});
  EXPECT_EQ(S_OK, e->Filter(1));
  BSTR slots[2] = {kSentinel, kSentinel};
  ULONG fetched = kUnwritten;
  {
    seam::ScopedFailure second(2);
    // Filter(1) hides the names with digits: the call passes over 1, copies a, passes over 2 and
    // fails on b.
    EXPECT_EQ(E_OUTOFMEMORY, e->RemNext(2, slots, &fetched));
  }
  EXPECT_EQ(0u, fetched);
  EXPECT_EQ(nullptr, slots[0]);
  EXPECT_EQ(nullptr, slots[1]);
  // With the filter lifted, 2 would show up again if the position had stayed before it.
  EXPECT_EQ(S_OK, e->UnFilter());
  EXPECT_EQ((Names{L"b"}), RemainingNames(e.Get()));
}

}  // namespace
