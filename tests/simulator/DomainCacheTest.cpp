// The rules of the parse cache that no process can be timed into: when a
// parse is trusted on its file's key alone, and which one goes when all the
// entries are taken. The changes made by other processes are in
// cache/CacheMain.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "com/ScopedHandle.h"
#include "simulator/DomainCache.h"
#include "tests/simulator/SimFixture.h"

namespace {

ComPtr<ParsedDomain> Parse(unsigned long count) {
  ComPtr<ParsedDomain> parsed(ParsedDomain::Create());
  parsed->list.count = count;
  return parsed;
}

void Fill(Bytes* bytes, const char* text) {
  ASSERT_TRUE(bytes->Allocate(std::strlen(text)));
  std::memcpy(bytes->Data(), text, std::strlen(text));
}

// A key of the file at `path`, whose index stands for its identity.
FileSnapshot Key(ULONGLONG index, ULONGLONG takenAt, const wchar_t* path = L"C:\\data\\plant\\Axes") {
  FileSnapshot key;
  key.path = path;
  key.index = index;
  key.size = 3;
  key.lastWrite = 1000;
  key.takenAt = takenAt;
  return key;
}

constexpr ULONGLONG kLate = 1000 + DomainCache::kTimestampSlack + 1;

class DomainCacheTest : public SimTest {};

TEST_F(DomainCacheTest, AFreshFileIsComparedByItsBytesUntilAReadLateEnoughTrustsItsKey) {
  WriteData(L"file", "abc");
  const std::wstring path = DataPath(L"file");
  ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(file.Valid());
  DomainCache cache;
  FileSnapshot now;
  ComPtr<ParsedDomain> found;
  ASSERT_EQ(S_OK, cache.Find(file.Get(), path.c_str(), &now, &found));
  EXPECT_FALSE(found);
  EXPECT_EQ(3u, now.size);
  EXPECT_FALSE(now.lastWrite + DomainCache::kTimestampSlack < now.takenAt);  // written just now

  Bytes kept, same, other;
  Fill(&kept, "abc");
  Fill(&same, "abc");
  Fill(&other, "abd");
  ComPtr<ParsedDomain> parsed = Parse(1);
  EXPECT_EQ(S_OK, cache.Keep(now, &kept, parsed.Get()));
  EXPECT_EQ(0u, kept.Size()) << "the cache takes the bytes of a parse it cannot trust yet";
  ASSERT_EQ(S_OK, cache.Find(file.Get(), path.c_str(), &now, &found));
  EXPECT_FALSE(found) << "not trusted on its key";
  EXPECT_FALSE(cache.Confirm(now, other, &found));
  EXPECT_FALSE(found);
  ASSERT_TRUE(cache.Confirm(now, same, &found));
  EXPECT_EQ(parsed.Get(), found.Get());

  FileSnapshot late = now;
  late.takenAt = now.lastWrite + DomainCache::kTimestampSlack + 1;
  found.Reset();
  ASSERT_TRUE(cache.Confirm(late, same, &found));
  ASSERT_EQ(S_OK, cache.Find(file.Get(), path.c_str(), &now, &found));
  EXPECT_EQ(parsed.Get(), found.Get()) << "a compare made late enough trusts the key";
  EXPECT_TRUE(cache.Confirm(now, other, &found)) << "a trusted parse needs no bytes";
}

TEST(DomainCache, ANewerParseOfAFileReplacesItsOlderOne) {
  DomainCache cache;
  Bytes bytes;
  ComPtr<ParsedDomain> first = Parse(1), second = Parse(2), found;
  EXPECT_EQ(S_OK, cache.Keep(Key(1, kLate), &bytes, first.Get()));
  FileSnapshot changed = Key(1, kLate + 5);
  changed.lastWrite = 5;
  EXPECT_EQ(S_OK, cache.Keep(changed, &bytes, second.Get()));
  EXPECT_FALSE(cache.Confirm(Key(1, kLate), bytes, &found));
  ASSERT_TRUE(cache.Confirm(changed, bytes, &found));
  EXPECT_EQ(second.Get(), found.Get());
}

TEST(DomainCache, KeyPartsEachTell) {
  DomainCache cache;
  Bytes bytes;
  ComPtr<ParsedDomain> parsed = Parse(1), found;
  EXPECT_EQ(S_OK, cache.Keep(Key(1, kLate), &bytes, parsed.Get()));
  FileSnapshot path = Key(1, kLate), index = Key(2, kLate), size = Key(1, kLate),
               time = Key(1, kLate);
  path.path = L"C:\\storage\\plant\\Axes";
  size.size = 4;
  time.lastWrite = 999;
  for (const FileSnapshot& other : {path, index, size, time}) {
    EXPECT_FALSE(cache.Confirm(other, bytes, &found));
  }
  EXPECT_TRUE(cache.Confirm(Key(1, kLate + 99), bytes, &found)) << "the time it was looked at is no key";
}

TEST(DomainCache, TheEntryUsedLongestAgoMakesRoom) {
  DomainCache cache;
  Bytes bytes;
  ComPtr<ParsedDomain> found;
  static const wchar_t* const kPaths[] = {L"C:\\d\\0", L"C:\\d\\1", L"C:\\d\\2", L"C:\\d\\3",
                                          L"C:\\d\\4", L"C:\\d\\5", L"C:\\d\\6", L"C:\\d\\7",
                                          L"C:\\d\\new"};
  static_assert(sizeof(kPaths) / sizeof(kPaths[0]) == DomainCache::kEntries + 1, "one more");
  auto key = [](int i) { return Key(static_cast<ULONGLONG>(i), kLate, kPaths[i]); };
  for (int i = 0; i < DomainCache::kEntries; ++i) {
    EXPECT_EQ(S_OK, cache.Keep(key(i), &bytes, Parse(static_cast<unsigned long>(i)).Get()));
  }
  ASSERT_TRUE(cache.Confirm(key(0), bytes, &found));  // 1 is now the one used longest ago
  EXPECT_EQ(S_OK, cache.Keep(key(DomainCache::kEntries), &bytes, Parse(100).Get()));
  EXPECT_TRUE(cache.Confirm(key(0), bytes, &found));
  EXPECT_FALSE(cache.Confirm(key(1), bytes, &found));
  for (int i = 2; i <= DomainCache::kEntries; ++i) {
    EXPECT_TRUE(cache.Confirm(key(i), bytes, &found)) << i;
  }
}

TEST(DomainCache, AnotherFileAtThePathTakesItsPlace) {
  DomainCache cache;
  Bytes bytes;
  ComPtr<ParsedDomain> first = Parse(1), second = Parse(2), found;
  EXPECT_EQ(S_OK, cache.Keep(Key(1, kLate), &bytes, first.Get()));
  EXPECT_EQ(S_OK, cache.Keep(Key(2, kLate), &bytes, second.Get()));  // replaced by rename
  EXPECT_FALSE(cache.Confirm(Key(1, kLate), bytes, &found)) << "the file that was replaced is gone";
  ASSERT_TRUE(cache.Confirm(Key(2, kLate), bytes, &found));
  EXPECT_EQ(second.Get(), found.Get());
}

}  // namespace

namespace {

// A parse whose names take `bytes` bytes (their text left as it comes).
ComPtr<ParsedDomain> ParseOfSize(size_t bytes) {
  ComPtr<ParsedDomain> parsed(ParsedDomain::Create());
  const size_t length = bytes / sizeof(wchar_t);
  EXPECT_TRUE(parsed->list.packed.Reserve(length));
  parsed->list.packed.SetLength(length);
  return parsed;
}

TEST(DomainCache, TheEntriesStayWithinTheirBudget) {
  DomainCache cache;
  Bytes bytes;
  ComPtr<ParsedDomain> found;
  const size_t big = DomainCache::kBudgetBytes / 2 + 2;
  const FileSnapshot first = Key(1, kLate, L"C:\\d\\first"), second = Key(2, kLate, L"C:\\d\\second"),
                     small = Key(3, kLate, L"C:\\d\\small"), huge = Key(4, kLate, L"C:\\d\\huge");
  EXPECT_EQ(S_OK, cache.Keep(small, &bytes, ParseOfSize(1000).Get()));
  EXPECT_EQ(S_OK, cache.Keep(first, &bytes, ParseOfSize(big).Get()));
  EXPECT_EQ(S_OK, cache.Keep(second, &bytes, ParseOfSize(big).Get()));
  EXPECT_FALSE(cache.Confirm(first, bytes, &found)) << "the first big one made room";
  EXPECT_TRUE(cache.Confirm(second, bytes, &found));
  EXPECT_FALSE(cache.Confirm(small, bytes, &found)) << "used longer ago than the first";
  ComPtr<ParsedDomain> tooBig = ParseOfSize(DomainCache::kBudgetBytes + 2);
  EXPECT_EQ(S_OK, cache.Keep(huge, &bytes, tooBig.Get()));
  EXPECT_FALSE(cache.Confirm(huge, bytes, &found)) << "larger than the budget alone";
  EXPECT_TRUE(cache.Confirm(second, bytes, &found)) << "and nothing made room for it";
}

}  // namespace
