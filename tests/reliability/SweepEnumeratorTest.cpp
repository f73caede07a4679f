// The enumerator's allocations under failure: unpacking a name list, a
// clone of a clone, and Next in batches.
#include <gtest/gtest.h>

#include <cwchar>

#include "tests/reliability/ConnectedFixture.h"
#include "tests/reliability/ObjectCensus.h"
#include "tests/support/Sweep.h"
#include "tests/reliability/TraceGrammar.h"

namespace rel {
namespace {

class EnumeratorSweep : public ConnectedFixture {
 protected:
  ComPtr<IEnumTypeNames> Unpack(const Names& names) {
    ScopedBstr packed = MakeBstr(PackNames(names));
    TavRetrievalParams ret = {};
    ComPtr<IEnumTypeNames> e;
    EXPECT_EQ(S_OK, kelvane_->UnpackTypeNames(LentBstr(packed.Get()), &ret, e.Receive()));
    return e;
  }
};

TEST_F(EnumeratorSweep, UnpackTypeNames) {
  Names names = NumberedNames(40);
  names[3] = L"";
  names[17] = L"";
  names[20] = L"Ähnlichkeit";
  ScopedBstr packed = MakeBstr(PackNames(names) + L"text after the last TAB");
  const std::wstring packedCopy(packed.Get(), packed.Length());
  const TraceGrammar grammar = TraceGrammar()
                                   .Message(L"Can't create enum object!", 165)
                                   .Message(L"", 173)
                                   .Message(L"", 184)
                                   .Earlier(Trace())
                                   .AllowCutShort();
  seam::Sweep("UnpackTypeNames", [&](seam::Injection& fault) {
    const Trace before = ReadTrace(kelvane_.Get());
    VARIANT var = LentBstr(packed.Get());
    TavRetrievalParams ret = {7, {{1, 2, 3, 4}}, 8, 9};
    ComPtr<IEnumTypeNames> e;
    fault.Arm();
    const HRESULT hr = kelvane_->UnpackTypeNames(var, &ret, e.Receive());
    fault.Disarm();
    EXPECT_TRUE(OneOf(hr, {S_OK, E_OUTOFMEMORY})) << std::hex << hr;
    EXPECT_EQ(VT_BSTR, var.vt);
    EXPECT_EQ(packed.Get(), var.bstrVal);
    EXPECT_EQ(packedCopy, std::wstring(packed.Get(), packed.Length())) << "the caller's text";
    if (hr == S_OK) {
      EXPECT_EQ(names, StoredNames(e.Get()));
      EXPECT_EQ(40u, ret.mark);
      EXPECT_EQ(40, ret.noOfElts);
      EXPECT_EQ(1, ret.bLast);
    } else {
      EXPECT_FALSE(e);
      EXPECT_EQ(7u, ret.mark);
      EXPECT_EQ(8, ret.noOfElts);
      EXPECT_EQ(9, ret.bLast);
    }
    EXPECT_EQ(4u, ret.cursor.cursor[3]);
    EXPECT_TRUE(grammar.Accepts(ReadTrace(kelvane_.Get())));
    e.Reset();
    ExpectUsable(kelvane_.Get());
    PutTrace(kelvane_.Get(), before);
  });
}

TEST_F(EnumeratorSweep, CloneOfAClone) {
  const Names names = NumberedNames(20);
  ComPtr<IEnumTypeNames> source = Unpack(names);
  ASSERT_TRUE(source);
  ASSERT_EQ(S_OK, source->Sort(4));  // descending: the clones copy the current order
  Names sorted(names.rbegin(), names.rend());
  BSTR three[3] = {};
  ULONG fetched = 0;
  ASSERT_EQ(S_OK, source->RemNext(3, three, &fetched));
  for (BSTR& b : three) ScopedBstr owned(b);
  seam::Sweep("Clone of a clone", [&](seam::Injection& fault) {
    ComPtr<IEnumTypeNames> clone, cloneOfClone;
    fault.Arm();
    const HRESULT first = source->Clone(clone.Receive());
    const HRESULT second = first == S_OK ? clone->Clone(cloneOfClone.Receive()) : S_OK;
    fault.Disarm();
    EXPECT_TRUE(OneOf(first, {S_OK, E_OUTOFMEMORY})) << std::hex << first;
    EXPECT_TRUE(OneOf(second, {S_OK, E_OUTOFMEMORY})) << std::hex << second;
    EXPECT_EQ(fault.Injected(), first != S_OK || second != S_OK);
    EXPECT_EQ(first == S_OK, static_cast<bool>(clone));
    EXPECT_EQ(first == S_OK && second == S_OK, static_cast<bool>(cloneOfClone));
    if (cloneOfClone) {
      // The clone of a clone keeps its source alive and reads on from the
      // source's position, in the source's order.
      clone.Reset();
      EXPECT_EQ(sorted, StoredNames(cloneOfClone.Get()));
      EXPECT_EQ(Names(sorted.begin() + 3, sorted.end()), NextAll(cloneOfClone.Get(), 5).names);
    }
    EXPECT_EQ(sorted, StoredNames(source.Get())) << "the source is not changed";
  });
  EXPECT_EQ(Names(sorted.begin() + 3, sorted.end()), NextAll(source.Get(), 7).names);
}

// The index of a name made by NumberedNames.
int IndexOf(const std::wstring& name) { return std::wcstol(name.c_str() + 4, nullptr, 10); }

TEST_F(EnumeratorSweep, NextInBatches) {
  const Names names = NumberedNames(100);
  ComPtr<IEnumTypeNames> e = Unpack(names);
  ASSERT_TRUE(e);
  BSTR const kUntouched = reinterpret_cast<BSTR>(static_cast<INT_PTR>(-16));
  seam::Sweep("Next in batches of 16", [&](seam::Injection& fault) {
    ASSERT_EQ(S_OK, e->Reset());
    std::vector<int> read;
    int failedAt = -1;  // the index of the first name of the failing batch
    fault.Arm();
    for (;;) {
      BSTR slots[16];
      for (BSTR& s : slots) s = kUntouched;
      ULONG fetched = 99;
      const int next = read.empty() ? 0 : read.back() + 1;
      const HRESULT hr = e->RemNext(16, slots, &fetched);
      if (hr == E_OUTOFMEMORY) {
        // This call's copies are freed and their slots emptied; the others
        // are not written.
        EXPECT_EQ(0u, fetched);
        bool seenUntouched = false;
        for (BSTR s : slots) {
          EXPECT_TRUE(s == nullptr || s == kUntouched);
          if (s == kUntouched) seenUntouched = true;
          if (s == nullptr) {
            EXPECT_FALSE(seenUntouched) << "a gap among the emptied slots";
          }
        }
        failedAt = next;
        continue;
      }
      ASSERT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
      for (ULONG i = 0; i < fetched; ++i) {
        ScopedBstr owned(slots[i]);
        read.push_back(IndexOf(owned.Get()));
      }
      if (hr == S_FALSE) break;
    }
    fault.Disarm();
    // Without a failure every name comes once in order. A failing copy
    // loses the names this call had already copied: a run shorter than one
    // batch, and the position stays at the name whose copy failed.
    std::vector<int> expected;
    for (int i = 0; i < 100; ++i) expected.push_back(i);
    if (failedAt >= 0) {
      ASSERT_LT(static_cast<size_t>(failedAt), expected.size());
      size_t resumeAt = 0;
      while (resumeAt < read.size() && read[resumeAt] < failedAt) ++resumeAt;
      ASSERT_LT(resumeAt, read.size());
      const int lost = read[resumeAt] - failedAt;
      EXPECT_GE(lost, 0);
      EXPECT_LT(lost, 16);
      expected.erase(expected.begin() + failedAt, expected.begin() + failedAt + lost);
    }
    EXPECT_EQ(expected, read);
    EXPECT_EQ(fault.Injected(), failedAt >= 0);
  });
}

}  // namespace
}  // namespace rel
