// The one table of trace sites against the guide's table of every location
// the component records: the same lines with the same messages, both ways,
// and the debugger output's two messages as the guide quotes them.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "domain/TraceSites.h"

namespace {

std::string ReadGuide() {
  FILE* file = _wfopen(KELVANE_GUIDE, L"rb");
  if (!file) return "";
  std::string text;
  char chunk[4096];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
  std::fclose(file);
  return text;
}

std::string Narrow(const wchar_t* text) {
  std::string narrow;
  for (; *text; ++text) narrow += static_cast<char>(*text);  // the messages are ASCII
  return narrow;
}

// line -> message, from the rows of the guide's table: "| 173, 184 | ... |
// ... | what it says |", whose message is the quoted text that starts its
// last column, or empty.
std::map<int, std::string> GuideSites(const std::string& guide) {
  std::map<int, std::string> sites;
  std::istringstream lines(guide.substr(guide.find("Every location that the component records:")));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && (line.empty() || line[0] == '|')) {
    if (line.empty()) {
      if (!sites.empty()) break;
      continue;
    }
    const size_t last = line.rfind('|', line.size() - 2);
    std::string says = line.substr(last + 1);
    says.erase(0, says.find_first_not_of(' '));
    std::string message;
    if (!says.empty() && says[0] == '"') message = says.substr(1, says.find('"', 1) - 1);
    std::istringstream numbers(line.substr(1, line.find('|', 1) - 1));
    for (std::string number; std::getline(numbers, number, ',');) {
      const int n = std::atoi(number.c_str());
      if (n > 0) sites[n] = message;
    }
  }
  return sites;
}

TEST(TraceSitesTest, TheTableIsTheGuidesTable) {
  const std::string guide = ReadGuide();
  ASSERT_FALSE(guide.empty()) << "cannot read the guide";
  std::map<int, std::string> table;
  for (const SiteEntry& entry : kSites) {
    if (entry.report.kind == FailureSite::Kind::kTrace) {
      EXPECT_EQ(0u, table.count(entry.report.line)) << "line " << entry.report.line << " twice";
      table[entry.report.line] = Narrow(entry.report.message);
    }
  }
  EXPECT_EQ(table, GuideSites(guide));
}

TEST(TraceSitesTest, TheGuideQuotesTheDebuggerMessages) {
  std::string guide = ReadGuide();
  for (char& c : guide) c = c == '\n' ? ' ' : c;  // a quotation may wrap
  int quoted = 0;
  for (const SiteEntry& entry : kSites) {
    if (entry.report.kind != FailureSite::Kind::kDebugger) continue;
    const std::string message = "\"" + Narrow(entry.report.message) + "\"";
    EXPECT_NE(std::string::npos, guide.find(message)) << message;
    ++quoted;
  }
  EXPECT_EQ(2, quoted);
}

}  // namespace
