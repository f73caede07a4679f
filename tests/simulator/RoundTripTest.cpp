// What SaveAs writes reads back as the same list, for every character that a
// type name may hold: random lists, drawn over all of Unicode but the four
// characters that the file format keeps for itself (NUL, TAB, LF, CR), with
// the characters that a reader could take for something else drawn often.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "tests/simulator/SimFixture.h"

namespace {

// A fixed start, printed, so that a failure can be run again as it was.
constexpr std::uint32_t kRandomStart = 20261224u;

class Random {
 public:
  explicit Random(std::uint32_t start) : m_state(start ? start : 1) {}
  std::uint32_t Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
  }
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }

 private:
  std::uint32_t m_state;
};

bool AllowedInName(std::uint32_t c) {
  return c != 0 && c != '\t' && c != '\n' && c != '\r' && (c < 0xD800 || c > 0xDFFF) &&
         c <= 0x10FFFF;
}

// Characters near the format's edges: marks, non-characters, other line
// separators, controls, quotes, the ends of the planes.
const std::uint32_t kEdges[] = {0xFEFF, 0xFFFE, 0xFFFF, 0x0085, 0x2028, 0x2029, 0x0001, 0x001F,
                                0x007F, 0x00A0, 0x0020, 0x0022, 0x005C, 0x00E9, 0xE000, 0xFFFD,
                                0x10000, 0x1F600, 0x10FFFF, 0x000B, 0x000C, 0x0300};

std::uint32_t RandomCharacter(Random& random) {
  for (;;) {
    std::uint32_t c;
    switch (random.Below(4)) {
      case 0: c = kEdges[random.Below(std::size(kEdges))]; break;
      case 1: c = 0x20 + random.Below(0x60); break;       // ASCII
      case 2: c = random.Below(0x10000); break;           // the first plane
      default: c = random.Below(0x110000); break;         // anywhere
    }
    if (AllowedInName(c)) return c;
  }
}

// The test's own UTF-8 and UTF-16 forms, written from their definitions.
void AppendUtf8(std::uint32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::uint32_t c, std::wstring* out) {
  if (c < 0x10000) {
    *out += static_cast<wchar_t>(c);
  } else {
    *out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    *out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

using Name = std::vector<std::uint32_t>;

std::vector<Name> RandomList(Random& random) {
  std::vector<Name> names(random.Below(30));
  for (Name& name : names) {
    name.resize(1 + random.Below(10));
    for (std::uint32_t& c : name) c = RandomCharacter(random);
  }
  // Often a first name that starts with a byte-order mark of its own.
  if (!names.empty() && random.Below(3) == 0) names[0].insert(names[0].begin(), 0xFEFF);
  return names;
}

std::wstring Packed(const std::vector<Name>& names) {
  std::wstring packed;
  for (const Name& name : names) {
    for (std::uint32_t c : name) AppendUtf16(c, &packed);
    packed += L'\t';
  }
  return packed;
}

// A shipped file of `names` in any of the forms that the format allows:
// with or without a mark (always with one when the first name starts with
// U+FEFF, or the reader would take that for the mark), LF or CR LF, blank
// lines between.
std::string ShippedFile(const std::vector<Name>& names, Random& random) {
  const bool firstHasMark = !names.empty() && names[0][0] == 0xFEFF;
  std::string file = firstHasMark || random.Below(2) ? "\xEF\xBB\xBF" : "";
  const char* const ends[] = {"\n", "\r\n"};
  for (const Name& name : names) {
    if (random.Below(5) == 0) file += ends[random.Below(2)];
    for (std::uint32_t c : name) AppendUtf8(c, &file);
    file += ends[random.Below(2)];
  }
  return file;
}

// What SaveAs must write: the mark, then each name and a line feed.
std::string SavedFile(const std::vector<Name>& names) {
  std::string file = "\xEF\xBB\xBF";
  for (const Name& name : names) {
    for (std::uint32_t c : name) AppendUtf8(c, &file);
    file += '\n';
  }
  return file;
}

std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return "<missing>";
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

class RoundTrip : public SimTest {};

TEST_F(RoundTrip, EverySavedListReadsBackExactly) {
  std::printf("random start %u\n", static_cast<unsigned>(kRandomStart));
  Random random(kRandomStart);
  WriteData(L"plant\\Source", "");
  ComPtr<ITavCommandService> service = Service(L"plant");
  const int kLists = 150;
  for (int i = 0; i < kLists; ++i) {
    SCOPED_TRACE(testing::Message() << "random start " << kRandomStart << ", list " << i);
    const std::vector<Name> names = RandomList(random);
    WriteData(L"plant\\Source", ShippedFile(names, random));
    const std::wstring expected = Packed(names);
    const SendResult shipped = Send(service.Get(), L"Get", L"/plant/CONFIG/Source", L"TypeNames", L"");
    ASSERT_EQ(Hex(shipped.status), Hex(S_OK)) << std::string(shipped.data.begin(), shipped.data.end());
    ASSERT_EQ(shipped.data, expected) << "the shipped file reads as written";

    // Twice: the copy of a copy is the same list too.
    const wchar_t* from = L"/plant/CONFIG/Source";
    for (const wchar_t* copy : {L"Copy", L"CopyOfCopy"}) {
      const std::wstring argument = std::wstring(L"-File \"") + copy + L"\" -Mode Normal";
      const SendResult saved = Send(service.Get(), L"Get", from, L"SaveAs", argument.c_str());
      ASSERT_EQ(Hex(saved.status), Hex(S_OK));
      EXPECT_EQ(ReadBytes(StoragePath(std::wstring(L"plant\\") + copy)), SavedFile(names));
      const std::wstring url = std::wstring(L"/plant/CONFIG/") + copy;
      const SendResult back = Send(service.Get(), L"Get", url.c_str(), L"TypeNames", L"");
      EXPECT_EQ(back.data, expected);
      const SendResult count = Send(service.Get(), L"Get", url.c_str(), L"NumChilds", L"");
      EXPECT_EQ(count.data, std::to_wstring(names.size()));
      from = L"/plant/CONFIG/Copy";
    }
  }
}

}  // namespace
