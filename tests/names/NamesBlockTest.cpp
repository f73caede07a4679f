// The packed block that carries an enumerator's names across a boundary in
// one reply (proxy/NamesBlock.h): the blocks are written here by hand, byte
// by byte, so that neither side of the code is checked against itself. A
// block that is short, too long, or claims more names than it holds is
// refused with nothing made; memory that runs out while the caller's
// enumerator is made gives E_OUTOFMEMORY with nothing left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "com/ComModule.h"
#include "com/ComPtr.h"
#include "kelvane.h"
#include "proxy/NamesBlock.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/CountedUnknown.h"
#include "tests/support/Sweep.h"

namespace {

typedef std::vector<unsigned char> Block;

void Word(Block* block, UINT32 word) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&word);
  block->insert(block->end(), bytes, bytes + sizeof(word));
}

Block Packed(const std::vector<std::wstring>& names) {
  Block block;
  Word(&block, static_cast<UINT32>(names.size()));
  for (const std::wstring& name : names) {
    Word(&block, static_cast<UINT32>(name.size()));
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name.data());
    block.insert(block.end(), bytes, bytes + name.size() * sizeof(wchar_t));
  }
  return block;
}

// Empty, not ASCII, an inner null, a long one.
const std::vector<std::wstring>& Names() {
  static const std::vector<std::wstring> names = {
      L"Axis1", L"", L"caf\u00e9", std::wstring(L"in\0ner", 6), std::wstring(300, L'x'), L"x10"};
  return names;
}

// Every name to the end, each by its length (an inner null included).
std::vector<std::wstring> Drain(IEnumTypeNames* names) {
  std::vector<std::wstring> read;
  BSTR batch[4];
  ULONG fetched = 0;
  HRESULT hr;
  do {
    hr = names->RemNext(4, batch, &fetched);
    for (ULONG i = 0; i < fetched; ++i) {
      read.emplace_back(batch[i], SysStringLen(batch[i]));
      SysFreeString(batch[i]);
    }
  } while (hr == S_OK);
  EXPECT_EQ(S_FALSE, hr);
  return read;
}

// Next hands out copies made up to the first null, in process as here.
std::vector<std::wstring> AsNextHandsThemOut(std::vector<std::wstring> names) {
  for (std::wstring& name : names) name = name.c_str();
  return names;
}

struct Made {
  HRESULT hr;
  ComPtr<IEnumTypeNames> names;
};

Made FromBlock(const Block& block, IUnknown* keepAlive = nullptr) {
  Made made;
  void* out = reinterpret_cast<void*>(1);
  made.hr = KelvaneEnumeratorFromNames(block.empty() ? nullptr : block.data(),
                                       static_cast<ULONG>(block.size()), keepAlive, &out);
  made.names.Attach(static_cast<IEnumTypeNames*>(out));
  return made;
}

TEST(NamesBlock, TheCallersEnumeratorHoldsTheNamesInTheirOrderAtItsStart) {
  CountedUnknown module;
  Made made = FromBlock(Packed(Names()), &module);
  ASSERT_EQ(S_OK, made.hr);
  ASSERT_TRUE(made.names);
  EXPECT_EQ(2, module.Refs()) << "the enumerator holds what keeps its code loaded";
  EXPECT_EQ(AsNextHandsThemOut(Names()), Drain(made.names.Get()));
  // Exactly the three interfaces of an enumerator made in process.
  ComPtr<IUnknown> unknown;
  ComPtr<ITavEnumInternal> internal;
  ComPtr<IMarshal> marshal;
  EXPECT_EQ(S_OK, made.names->QueryInterface(IID_IUnknown, unknown.ReceiveVoid()));
  EXPECT_EQ(S_OK, made.names->QueryInterface(IID_ITavEnumInternal, internal.ReceiveVoid()));
  EXPECT_EQ(E_NOINTERFACE, made.names->QueryInterface(IID_IMarshal, marshal.ReceiveVoid()));
  ComPtr<IEnumTypeNames> clone;
  ASSERT_EQ(S_OK, made.names->Clone(clone.Receive()));
  unknown.Reset();
  internal.Reset();
  made.names.Reset();
  EXPECT_LT(1, module.Refs()) << "a clone keeps it too";
  clone.Reset();
  EXPECT_EQ(1, module.Refs());
  EXPECT_EQ(0, g_module.GetLockCount());
}

TEST(NamesBlock, NoNamesIsAnEmptyEnumerator) {
  Made made = FromBlock(Packed({}));
  ASSERT_EQ(S_OK, made.hr);
  EXPECT_EQ(std::vector<std::wstring>(), Drain(made.names.Get()));
}

TEST(NamesBlock, OurEnumeratorPacksToTheSameBytes) {
  const Block block = Packed(Names());
  Made made = FromBlock(block);
  ASSERT_EQ(S_OK, made.hr);
  ULONG size = 0;
  BYTE* packed = nullptr;
  ASSERT_EQ(S_OK, KelvanePackNames(made.names.Get(), &size, &packed));
  EXPECT_EQ(Block(packed, packed + size), block);
  CoTaskMemFree(packed);
}

TEST(NamesBlock, AnEnumeratorThatIsNotOursIsNotPacked) {
  CountedUnknown foreign;
  ULONG size = 7;
  BYTE* packed = reinterpret_cast<BYTE*>(1);
  EXPECT_EQ(S_FALSE, KelvanePackNames(&foreign, &size, &packed));
  EXPECT_EQ(0u, size);
  EXPECT_EQ(nullptr, packed);
  EXPECT_EQ(S_FALSE, KelvanePackNames(nullptr, &size, &packed));
}

Block Corrupted(const char* how) {
  Block block = Packed({L"ab", L"cde"});  // 4 + (4 + 4) + (4 + 6) = 22 bytes
  const std::string what = how;
  if (what == "empty") return Block();
  if (what == "three bytes") return Block(block.begin(), block.begin() + 3);
  if (what == "a count and no name") return Block(block.begin(), block.begin() + 4);
  if (what == "a name cut short") return Block(block.begin(), block.end() - 1);
  if (what == "a length cut short") return Block(block.begin(), block.begin() + 14);
  if (what == "one byte more") block.push_back(0);
  if (what == "one name more") {
    Word(&block, 0);
  }
  if (what == "claims three") block[0] = 3;
  if (what == "claims all") std::memset(block.data(), 0xFF, 4);
  if (what == "a length beyond the end") block[12] = 4;
  if (what == "a huge length") std::memset(block.data() + 12, 0xFF, 4);
  if (what == "an odd length in bytes") block.insert(block.begin() + 4 + 4 + 4, 0);
  return block;
}

TEST(NamesBlock, AMalformedBlockIsRefusedWithNothingMade) {
  const char* const cases[] = {"empty",         "three bytes",   "a count and no name",
                               "a name cut short", "a length cut short", "one byte more",
                               "one name more", "claims three",  "claims all",
                               "a length beyond the end", "a huge length", "an odd length in bytes"};
  const long strings = seam::LiveBstrs();
  for (const char* how : cases) {
    SCOPED_TRACE(how);
    CountedUnknown module;
    Made made = FromBlock(Corrupted(how), &module);
    EXPECT_EQ(KELVANE_E_BAD_NAMES_BLOCK, made.hr);
    EXPECT_FALSE(made.names);
    EXPECT_EQ(1, module.Refs());
    EXPECT_EQ(strings, seam::LiveBstrs());
    EXPECT_EQ(0, g_module.GetLockCount());
  }
  // The table's own check: the block they all come from is good.
  EXPECT_EQ(S_OK, FromBlock(Corrupted("none")).hr);
}

TEST(NamesBlock, EveryShorterBlockIsRefused) {
  const Block block = Packed(Names());
  for (size_t cut = 0; cut < block.size(); ++cut) {
    EXPECT_EQ(KELVANE_E_BAD_NAMES_BLOCK, FromBlock(Block(block.begin(), block.begin() + cut)).hr)
        << cut;
  }
}

TEST(NamesBlock, OutOfMemoryWhileMakingTheEnumeratorLeavesNothing) {
  const Block block = Packed(Names());
  CountedUnknown module;
  const long points = seam::Sweep("the caller's enumerator", [&](seam::Injection& fault) {
    void* out = reinterpret_cast<void*>(1);
    fault.Arm();
    const HRESULT hr = KelvaneEnumeratorFromNames(block.data(), static_cast<ULONG>(block.size()),
                                                  &module, &out);
    ComPtr<IEnumTypeNames> names;
    names.Attach(static_cast<IEnumTypeNames*>(out));
    if (!fault.Disarm()) {
      ASSERT_EQ(S_OK, hr);
      EXPECT_EQ(AsNextHandsThemOut(Names()), Drain(names.Get()));
      return;
    }
    EXPECT_EQ(E_OUTOFMEMORY, hr);
    EXPECT_FALSE(names);
    EXPECT_EQ(1, module.Refs());
  });
  EXPECT_EQ(static_cast<long>(Names().size()) + 3, points)
      << "the object, the array and every name";
}

}  // namespace
