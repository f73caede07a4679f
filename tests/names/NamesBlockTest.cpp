// The packed block that carries an enumerator's names across a boundary in
// one reply (proxy/NamesBlock.h): the blocks are written here by hand, byte
// by byte, so that neither side of the code is checked against itself. A
// block that is short, too long, claims more names than it holds or has a
// prefix in a form never packed is refused with nothing made; memory that runs out while the caller's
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

// The machine's order, the lowest byte first, as on x86 and x64.
void Word(Block* block, UINT32 word) {
  for (int i = 0; i < 4; ++i) block->push_back(static_cast<unsigned char>(word >> (8 * i)));
}

// The prefix as the block's layout says: 7 bits a byte, the lowest first,
// 0x80 on all but the last.
void Prefix(Block* block, unsigned long long value) {
  do {
    unsigned char byte = value % 128;
    value /= 128;
    if (value) byte += 128;
    block->push_back(byte);
  } while (value);
}

// A name with every unit below 256 goes one byte a unit, any other two.
Block Packed(const std::vector<std::wstring>& names) {
  Block block;
  Word(&block, static_cast<UINT32>(names.size()));
  for (const std::wstring& name : names) {
    bool narrow = true;
    for (wchar_t unit : name) narrow = narrow && unit < 256;
    Prefix(&block, name.size() * 2ull + (narrow ? 1 : 0));
    for (wchar_t unit : name) {
      block.push_back(static_cast<unsigned char>(unit & 0xFF));
      if (!narrow) block.push_back(static_cast<unsigned char>(unit >> 8));
    }
  }
  return block;
}

// Empty, Latin-1, beyond it, an inner null, a long one.
const std::vector<std::wstring>& Names() {
  static const std::vector<std::wstring> names = {
      L"Axis1", L"", L"caf\u00e9", L"\u20acuro", std::wstring(L"in\0ner", 6),
      std::wstring(300, L'x'), L"x10"};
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

// The names live in one block: no string a name, and sorted, cloned and
// released like the enumerator made in process.
TEST(NamesBlock, TheCallersEnumeratorSortsClonesAndGoesLikeAnyOther) {
  const long strings = seam::LiveBstrs();
  Made made = FromBlock(Packed({L"b2", L"a10", L"\u20ac", L"a9"}));
  ASSERT_EQ(S_OK, made.hr);
  EXPECT_EQ(strings, seam::LiveBstrs());
  ASSERT_EQ(S_OK, made.names->Sort(1));
  ASSERT_EQ(S_OK, made.names->Skip(1));
  ComPtr<IEnumTypeNames> clone;
  ASSERT_EQ(S_OK, made.names->Clone(clone.Receive()));
  made.names.Reset();
  EXPECT_EQ((std::vector<std::wstring>{L"a9", L"b2", L"\u20ac"}), Drain(clone.Get()));
  ASSERT_EQ(S_OK, clone->Reset());
  EXPECT_EQ((std::vector<std::wstring>{L"a10", L"a9", L"b2", L"\u20ac"}), Drain(clone.Get()));
  clone.Reset();
  EXPECT_EQ(strings, seam::LiveBstrs());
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

// The stored names themselves, inner nulls and all.
std::vector<std::wstring> Stored(IEnumTypeNames* names) {
  ComPtr<ITavEnumInternal> internal;
  EXPECT_EQ(S_OK, names->QueryInterface(IID_ITavEnumInternal, internal.ReceiveVoid()));
  ULONG count = 0;
  BSTR* first = nullptr;
  EXPECT_EQ(S_OK, internal->GetItems(&count, &first));
  std::vector<std::wstring> stored;
  for (ULONG i = 0; i < count; ++i) stored.emplace_back(first[i], SysStringLen(first[i]));
  return stored;
}

Block Repacked(IEnumTypeNames* names) {
  ULONG size = 0;
  BYTE* packed = nullptr;
  EXPECT_EQ(S_OK, KelvanePackNames(names, &size, &packed));
  Block block(packed, packed + size);
  CoTaskMemFree(packed);
  return block;
}

TEST(NamesBlock, TheLayoutByteByByte) {
  const Block block = {4, 0, 0, 0,           // four names
                       0x01,                 // "": no units, narrow
                       0x05, 'a', 'b',       // two narrow units
                       0x03, 0xE9,           // U+00E9, the widest narrow unit's range
                       0x04, 0x01, 0x01, 'x', 0x00};  // U+0101 makes the name wide
  const std::vector<std::wstring> names = {L"", L"ab", L"\u00e9", L"\u0101x"};
  EXPECT_EQ(block, Packed(names)) << "the test's own packer";
  Made made = FromBlock(block);
  ASSERT_EQ(S_OK, made.hr);
  EXPECT_EQ(names, Stored(made.names.Get()));
  EXPECT_EQ(block, Repacked(made.names.Get()));
}

// Each length on both sides of a prefix's byte boundary (63/64 units take
// one/two bytes, 8191/8192 two/three, 1048575/1048576 three/four), beyond
// 65535, narrow and wide, with inner nulls: they come back unit for unit,
// and pack to the bytes the layout gives, of the size it gives.
TEST(NamesBlock, EveryLengthClassCrossesUnitForUnit) {
  struct Case {
    UINT length;
    size_t prefixBytes;
  };
  const Case cases[] = {{0, 1},    {1, 1},    {63, 1},    {64, 2},      {8191, 2},
                        {8192, 3}, {65535, 3}, {65536, 3}, {1048575, 3}, {1048576, 4}};
  for (const Case& c : cases) {
    // The widest narrow unit, an inner null, and for the wide name one unit
    // past Latin-1.
    std::wstring narrow(c.length, L'\u00ff');
    std::wstring wide(c.length, L'\u0100');
    if (c.length > 1) narrow[1] = wide[1] = L'\0';
    for (const bool isNarrow : {true, false}) {
      const std::wstring& name = isNarrow ? narrow : wide;
      SCOPED_TRACE(testing::Message() << c.length << (isNarrow ? " narrow" : " wide"));
      const Block block = Packed({name, L"z"});
      EXPECT_EQ(4 + c.prefixBytes + c.length * (isNarrow ? 1 : 2) + 2, block.size());
      Made made = FromBlock(block);
      ASSERT_EQ(S_OK, made.hr);
      EXPECT_EQ((std::vector<std::wstring>{name, L"z"}), Stored(made.names.Get()));
      EXPECT_EQ(block, Repacked(made.names.Get()));
    }
  }
}

// Made from a good block of three names, the last one's prefix two bytes
// long: 4 + (1 + 2) + (1 + 6) + (2 + 64) = 80 bytes.
Block Corrupted(const char* how) {
  Block block = Packed({L"ab", L"c\u0100e", std::wstring(64, L'x')});
  const size_t lastPrefix = 4 + 3 + 7;
  const std::string what = how;
  auto lastPrefixIs = [&](Block prefix) {
    block.erase(block.begin() + lastPrefix, block.begin() + lastPrefix + 2);
    block.insert(block.begin() + lastPrefix, prefix.begin(), prefix.end());
  };
  if (what == "empty") return Block();
  if (what == "three bytes") return Block(block.begin(), block.begin() + 3);
  if (what == "a count and no name") return Block(block.begin(), block.begin() + 4);
  if (what == "a name cut short") return Block(block.begin(), block.end() - 1);
  if (what == "a wide name cut to an odd byte") return Block(block.begin(), block.begin() + 4 + 3 + 1 + 5);
  if (what == "a prefix cut short") return Block(block.begin(), block.begin() + lastPrefix + 1);
  if (what == "one byte more") block.push_back(0);
  if (what == "one name more") block.push_back(0x01);
  if (what == "claims four") block[0] = 4;
  if (what == "claims all") std::memset(block.data(), 0xFF, 4);
  if (what == "a length beyond the end") lastPrefixIs({0x83, 0x01});  // 65 units
  if (what == "the longest length") lastPrefixIs({0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
  if (what == "a prefix beyond 32 bits") lastPrefixIs({0xFF, 0xFF, 0xFF, 0xFF, 0x1F});
  if (what == "a prefix of six bytes") lastPrefixIs({0x81, 0x80, 0x80, 0x80, 0x80, 0x00});
  if (what == "a prefix longer than it needs") lastPrefixIs({0x81, 0x81, 0x00});
  return block;
}

TEST(NamesBlock, AMalformedBlockIsRefusedWithNothingMade) {
  const char* const cases[] = {"empty",
                               "three bytes",
                               "a count and no name",
                               "a name cut short",
                               "a wide name cut to an odd byte",
                               "a prefix cut short",
                               "one byte more",
                               "one name more",
                               "claims four",
                               "claims all",
                               "a length beyond the end",
                               "the longest length",
                               "a prefix beyond 32 bits",
                               "a prefix of six bytes",
                               "a prefix longer than it needs"};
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
  // The table's own check: the block they all come from is good, and so is
  // its last prefix written as it is.
  EXPECT_EQ(S_OK, FromBlock(Corrupted("none")).hr);
  Block same = Corrupted("none");
  EXPECT_EQ(0x81, same[4 + 3 + 7]);
  EXPECT_EQ(0x01, same[4 + 3 + 8]);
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
  EXPECT_EQ(4, points) << "the object, its lock, the array and the one block of the names";
}

}  // namespace
