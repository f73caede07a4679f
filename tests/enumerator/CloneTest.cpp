// Clone: the position copied, the filter not, separate storage, and what a
// clone keeps alive.
#include <gtest/gtest.h>

#include "com/ComModule.h"
#include "tests/enumerator/EnumTestSupport.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/Sweep.h"

namespace {

using enumtest::Names;

ComPtr<IEnumTypeNames> CloneOf(IEnumTypeNames* source) {
  ComPtr<IEnumTypeNames> clone;
  EXPECT_EQ(S_OK, source->Clone(clone.Receive()));
  return clone;
}

TEST(CloneTest, StartsAtTheSourcesPositionAndLeavesTheSourceAlone) {
  ComPtr<IEnumTypeNames> source = enumtest::MakeEnum({L"A", L"B", L"C", L"D", L"E"});
  enumtest::Next(source.Get(), 2);
  ComPtr<IEnumTypeNames> clone = CloneOf(source.Get());
  EXPECT_EQ((Names{L"C", L"D", L"E"}), RemainingNames(clone.Get()));
  EXPECT_EQ((Names{L"C", L"D", L"E"}), RemainingNames(source.Get()));
}

TEST(CloneTest, StartsUnfilteredWithEveryName) {
  ComPtr<IEnumTypeNames> source = enumtest::MakeEnum({L"ab", L"12", L"c3"});
  EXPECT_EQ(S_OK, source->Filter(2));
  ComPtr<IEnumTypeNames> clone = CloneOf(source.Get());
  EXPECT_EQ((Names{L"ab", L"12", L"c3"}), RemainingNames(clone.Get()));
  EXPECT_EQ((Names{L"12"}), RemainingNames(source.Get()));
}

TEST(CloneTest, SortsIndependently) {
  ComPtr<IEnumTypeNames> source = enumtest::MakeEnum({L"b", L"c", L"a"});
  ComPtr<IEnumTypeNames> clone = CloneOf(source.Get());
  EXPECT_EQ(S_OK, clone->Sort(1));
  EXPECT_EQ((Names{L"a", L"b", L"c"}), enumtest::Items(clone.Get()));
  EXPECT_EQ((Names{L"b", L"c", L"a"}), enumtest::Items(source.Get()));
  EXPECT_EQ(S_OK, source->Sort(4));
  EXPECT_EQ((Names{L"a", L"b", L"c"}), enumtest::Items(clone.Get()));
}

// An enumerator made from a name list keeps nothing alive, so its clone
// does not hold it; a clone's own clone holds the clone it came from.
TEST(CloneTest, OutlivesItsSourceAndHoldsOnlyACopyingSource) {
  const LONG locksBefore = g_module.GetLockCount();
  const long liveBefore = seam::LiveBstrs();
  ComPtr<IEnumTypeNames> source = enumtest::MakeEnum({L"A", L"B", L"C"});
  ComPtr<IEnumTypeNames> clone = CloneOf(source.Get());
  ComPtr<IEnumTypeNames> cloneOfClone = CloneOf(clone.Get());
  EXPECT_EQ(locksBefore + 3, g_module.GetLockCount());
  EXPECT_EQ(liveBefore + 9, seam::LiveBstrs());

  source.Reset();
  EXPECT_EQ(locksBefore + 2, g_module.GetLockCount());
  EXPECT_EQ(liveBefore + 6, seam::LiveBstrs());
  EXPECT_EQ((Names{L"A", L"B", L"C"}), RemainingNames(clone.Get()));

  clone.Reset();  // still held by its own clone
  EXPECT_EQ(locksBefore + 2, g_module.GetLockCount());
  EXPECT_EQ(liveBefore + 6, seam::LiveBstrs());
  EXPECT_EQ((Names{L"A", L"B", L"C"}), RemainingNames(cloneOfClone.Get()));

  cloneOfClone.Reset();
  EXPECT_EQ(locksBefore, g_module.GetLockCount());
  EXPECT_EQ(liveBefore, seam::LiveBstrs());
}

// Each clone keeps the one it came from alive, so releasing the last of a
// chain releases every link: one after another, not one inside another,
// which overflowed the stack at some 45,000 links.
TEST(CloneTest, AChainOfAMillionClonesReleasesWithoutRecursion) {
  constexpr LONG kLinks = 1000000;
  const LONG locksBefore = g_module.GetLockCount();
  for (const Names& names : {Names{}, Names{L"A"}}) {
    ComPtr<IEnumTypeNames> last = enumtest::MakeEnum(names);
    for (LONG i = 0; i < kLinks; ++i) {
      ComPtr<IEnumTypeNames> clone = CloneOf(last.Get());
      ASSERT_TRUE(clone);
      last = clone;
    }
    EXPECT_EQ(locksBefore + kLinks, g_module.GetLockCount()) << "the chain holds every link";
    EXPECT_EQ(names, RemainingNames(last.Get()));
    last.Reset();
    EXPECT_EQ(locksBefore, g_module.GetLockCount());
  }
}

TEST(CloneTest, RefusesANullOutPointer) {
  ComPtr<IEnumTypeNames> source = enumtest::MakeEnum({L"A"});
  EXPECT_EQ(E_POINTER, source->Clone(nullptr));
}

// Each allocation of a clone in turn fails: the object, its lock, the array
// and every copy. None leaves a string, a lock or a reference behind, also
// on a source that its clones keep alive.
TEST(CloneTest, EveryOutOfMemoryPathLeavesNothing) {
  ComPtr<IEnumTypeNames> made = enumtest::MakeEnum({L"A", L"B", L"C"});
  ComPtr<IEnumTypeNames> source = CloneOf(made.Get());
  made.Reset();
  enumtest::Next(source.Get(), 1);
  // Every failed run leaves the module locks and the live strings as they
  // were: the sweep checks both.
  const long failures = seam::Sweep("Clone", [&](seam::Injection& fault) {
    IEnumTypeNames* clone = reinterpret_cast<IEnumTypeNames*>(static_cast<UINT_PTR>(0x5a5a5a5a));
    fault.Arm();
    const HRESULT hr = source->Clone(&clone);
    if (!fault.Disarm()) {
      ASSERT_EQ(S_OK, hr);
      ComPtr<IEnumTypeNames> made;
      made.Attach(clone);
      EXPECT_EQ((Names{L"B", L"C"}), RemainingNames(made.Get()));
      return;
    }
    EXPECT_EQ(E_OUTOFMEMORY, hr);
    EXPECT_EQ(nullptr, clone);
  });
  EXPECT_EQ(6, failures);  // object, lock, array, three copies
  // The source kept its position and its names.
  EXPECT_EQ((Names{L"B", L"C"}), RemainingNames(source.Get()));
  // Its reference count is what it was: one reference, ours.
  EXPECT_EQ(2u, source->AddRef());
  EXPECT_EQ(1u, source->Release());
}

}  // namespace
