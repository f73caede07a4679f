// The client's buffered stdout: what it is given comes out as UTF-8, exactly,
// whatever the length of one text and wherever the buffer's pieces fall.
#include <gtest/gtest.h>

#include <string>

#include "cli/Output.h"
#include "tests/cli/unit/StandardCapture.h"

namespace {

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size,
                      nullptr, nullptr);
  return bytes;
}

TEST(OutputTest, LongTextsComeOutWholeWithTheirPairs) {
  const std::wstring pair = L"\xD83D\xDE00";  // one character, two units
  // A pair at every offset around 21,845 units (a third of the 64 KiB buffer),
  // in texts far longer than the buffer, and many short texts after them.
  std::wstring expected;
  StandardCapture capture;
  for (size_t before : {21843u, 21844u, 21845u, 21846u, 100000u}) {
    const std::wstring text = std::wstring(before, L'a') + pair + std::wstring(70000, L'\xE9');
    Write(Stream::Out, text.c_str(), text.size());
    expected += text;
  }
  for (int i = 0; i < 5000; ++i) {
    WriteLine(Stream::Out, L"n", pair.c_str());
    expected += L"n" + pair + L"\n";
  }
  capture.Finish();
  EXPECT_EQ(S_OK, capture.flushed);
  EXPECT_TRUE(Utf8(expected) == capture.out) << "the output differs: " << capture.out.size()
                                             << " bytes against " << Utf8(expected).size();
}

}  // namespace
