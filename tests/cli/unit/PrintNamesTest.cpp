// The client's listing of names never reports success when the enumerator or
// stdout failed: every failure ends the run with status 1, and what failed is
// named on stderr or in the JSON document.
#include <gtest/gtest.h>

#include <string>

#include "cli/Client.h"
#include "cli/JsonReport.h"
#include "cli/Output.h"
#include "tests/cli/FakeNames.h"
#include "tests/cli/unit/StandardCapture.h"
#include "tests/support/Pipe.h"

namespace {

std::string Lines(unsigned long from, unsigned long to) {
  std::string text;
  for (unsigned long i = from; i < to; ++i) {
    for (wchar_t c : FakeNames::Name(i)) text += static_cast<char>(c);
    text += '\n';
  }
  return text;
}

std::string JsonNames(unsigned long count) {
  std::string text;
  for (unsigned long i = 0; i < count; ++i) {
    if (i) text += ',';
    text += '"';
    for (wchar_t c : FakeNames::Name(i)) text += static_cast<char>(c);
    text += '"';
  }
  return text;
}

struct Case {
  const char* what;
  unsigned long total;
  unsigned long failAt;  // ~0: RemNext never fails
  HRESULT sort;
  HRESULT filter;
  int status;
  std::string out;
  std::string err;
};

// 10000 names come in batches of 4096: a failure at name 8192 is the third
// call's.
const Case kCases[] = {
    {"every name, then the end", 10000, ~0ul, S_OK, S_OK, 0, Lines(0, 10000), ""},
    {"a batch of exactly 4096 at the end", 8192, ~0ul, S_OK, S_OK, 0, Lines(0, 8192), ""},
    {"RemNext fails halfway", 10000, 8192, S_OK, S_OK, 1, Lines(0, 8192),
     "kelvane: RemNext failed: 0x8007000E E_OUTOFMEMORY\n"},
    {"RemNext fails at once", 150, 0, S_OK, S_OK, 1, "",
     "kelvane: RemNext failed: 0x8007000E E_OUTOFMEMORY\n"},
    {"Sort fails", 150, ~0ul, E_INVALIDARG, S_OK, 1, "",
     "kelvane: Sort failed: 0x80070057 E_INVALIDARG\n"},
    {"Filter fails", 150, ~0ul, S_OK, E_FAIL, 1, "", "kelvane: Filter failed: 0x80004005 E_FAIL\n"},
};

TEST(PrintNamesTest, PlainOutputAndStatusTellEveryFailure) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    FakeNames names(c.total);
    names.failAt = c.failAt;
    names.sortResult = c.sort;
    names.filterResult = c.filter;
    StandardCapture capture;
    const int status = PrintNames(&names, 6, 3);
    capture.Finish();
    EXPECT_EQ(c.status, status);
    EXPECT_EQ(c.out, capture.out);
    EXPECT_EQ(c.err, capture.err);
    EXPECT_EQ(S_OK, capture.flushed);
    EXPECT_EQ(6, names.sortedWith);
    EXPECT_EQ(c.sort == S_OK ? 3 : 0, names.filteredWith);  // no filter after a failed sort
  }
}

TEST(PrintNamesTest, JsonDocumentCarriesTheRemNextFailure) {
  struct JsonCase {
    unsigned long failAt;
    int status;
    std::string document;
  };
  const JsonCase cases[] = {
      {~0ul, 0, "{\"command\":\"types\",\"url\":\"/c/CONFIG/d\",\"count\":150,\"names\":[" + JsonNames(150) + "]}\n"},
      {128, 1,
       "{\"command\":\"types\",\"url\":\"/c/CONFIG/d\",\"error\":{\"operation\":\"RemNext\","
       "\"hresult\":\"0x8007000E\",\"name\":\"E_OUTOFMEMORY\",\"trace\":null}}\n"},
  };
  for (const JsonCase& c : cases) {
    SCOPED_TRACE(c.failAt);
    FakeNames names(150);
    names.failAt = c.failAt;
    StandardCapture capture;
    JsonBegin(L"types", L"/c/CONFIG/d", nullptr, JsonAnswer::Names);
    const int status = JsonEnd(PrintNames(&names, 0, 0));
    capture.Finish();
    EXPECT_EQ(c.status, status);
    EXPECT_EQ(c.document, capture.out);
    EXPECT_EQ(c.status ? "kelvane: RemNext failed: 0x8007000E E_OUTOFMEMORY\n" : "", capture.err);
  }
}

TEST(PrintNamesTest, AnEnumeratorThatClaimsTooManyNamesIsAFailure) {
  FakeNames names(150);
  names.overfetch = true;
  StandardCapture capture;
  EXPECT_EQ(1, PrintNames(&names, 0, 0));
  capture.Finish();
  EXPECT_EQ("", capture.out);
  EXPECT_EQ("kelvane: RemNext failed: 0x8000FFFF E_UNEXPECTED\n", capture.err);
}

// Stdout and stderr into one file, as `2>&1` makes them: the names printed
// before the failure come before its message.
TEST(PrintNamesTest, NamesAndTheFailureKeepTheirOrderInOneFile) {
  FakeNames names(10000);
  names.failAt = 8192;
  StandardCapture capture{StandardCapture::Combined()};
  EXPECT_EQ(1, PrintNames(&names, 0, 0));
  capture.Finish();
  EXPECT_EQ(Lines(0, 8192) + "kelvane: RemNext failed: 0x8007000E E_OUTOFMEMORY\n", capture.out);
}

// A reader that went away: the first full buffer fails, the listing stops
// asking for names, and the failure waits for the program's end to be told.
TEST(PrintNamesTest, StopsAtTheFirstFailedWriteToStdout) {
  Pipe pipe;
  ASSERT_TRUE(pipe.Open());
  pipe.read.Reset();
  const unsigned long total = 2000000;  // about 15 MB of lines, 489 batches
  FakeNames names(total);
  StandardCapture capture(pipe.write.Get());
  EXPECT_EQ(1, PrintNames(&names, 0, 0));
  EXPECT_TRUE(FAILED(OutResult()));
  capture.Finish();
  EXPECT_TRUE(FAILED(capture.flushed));
  EXPECT_EQ("", capture.err);
  EXPECT_LT(names.remNextCalls, 489 / 10);
}

}  // namespace
