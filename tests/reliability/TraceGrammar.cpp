/*
 * Checks a trace by reading it backwards: location entries are taken off the end until none is
 * left, what remains is the head, and the head and its lines are compared with what the caller
 * declared. The builder methods only collect alternatives and return the same object, so calls can
 * be chained; Accepts changes nothing, so one grammar can judge many traces. A single matching
 * head is enough, and neither the order nor the repetition of outer lines is checked.
 */
#include "tests/reliability/TraceGrammar.h"

#include <algorithm>
#include <cwctype>

namespace rel {
namespace {

const std::wstring kFile = L"KelvaneImpl";

// Takes one entry "KelvaneImpl[<digits>]; " off the end of `text`.
bool PopEntry(std::wstring& text, int& line) {
  const size_t n = text.size();
  // The shortest entry has one digit: 11 characters of name, '[', the digit and "]; ", 16 in all.
  // `text` and `line` change only on success, so a failed pop leaves the head whole.
  if (n < kFile.size() + 5 || text.compare(n - 3, 3, L"]; ") != 0) return false;
  const size_t open = text.rfind(L'[', n - 3);
  if (open == std::wstring::npos || open + 1 >= n - 3 || open < kFile.size()) return false;
  int value = 0;
  for (size_t i = open + 1; i < n - 3; ++i) {
    // The second test keeps out digits of other scripts, which would break the subtraction below.
    if (!std::iswdigit(text[i]) || text[i] > L'9') return false;
    value = value * 10 + (text[i] - L'0');
    // Stopping here keeps the next multiplication far from int overflow.
    if (value > 100000) return false;
  }
  if (text.compare(open - kFile.size(), kFile.size(), kFile) != 0) return false;
  text.resize(open - kFile.size());
  line = value;
  return true;
}

}  // namespace

TraceGrammar& TraceGrammar::Message(const std::wstring& text, int line) {
  heads_.push_back({text, true, line});
  return *this;
}
TraceGrammar& TraceGrammar::Raw(const std::wstring& text, int line) {
  heads_.push_back({text, false, line});
  return *this;
}
TraceGrammar& TraceGrammar::Outer(int line) {
  outer_.push_back(line);
  return *this;
}
TraceGrammar& TraceGrammar::Earlier(const Trace& trace) {
  earlier_.push_back(trace);
  return *this;
}
TraceGrammar& TraceGrammar::AllowCutShort() {
  cutShort_ = true;
  return *this;
}

testing::AssertionResult TraceGrammar::Accepts(const Trace& trace) const {
  if (std::find(earlier_.begin(), earlier_.end(), trace) != earlier_.end())
    return testing::AssertionSuccess();
  if (!trace) {
    if (cutShort_) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no trace at all";
  }
  std::wstring head = *trace;
  std::vector<int> lines;  // last entry first
  int line = 0;
  while (PopEntry(head, line)) lines.push_back(line);
  std::reverse(lines.begin(), lines.end());

  const bool colon = !lines.empty() && !head.empty() && head.back() == L':';
  if (cutShort_ && head.empty() && !lines.empty()) {
    // The inner head could not be written (the trace was left null) and an
    // enclosing level still added its location.
    bool allOuter = true;
    for (int l : lines) allOuter = allOuter && std::find(outer_.begin(), outer_.end(), l) != outer_.end();
    if (allOuter) return testing::AssertionSuccess();
  }
  for (const Head& h : heads_) {
    bool match;
    if (lines.empty()) {
      match = cutShort_ && head == h.text;  // the head whose entry could not be added
    } else if (cutShort_ && h.message && !colon && head == h.text) {
      // A message whose own entry could not be added, which an enclosing
      // level then extended with its location.
      bool allOuter = true;
      for (int l : lines)
        allOuter = allOuter && std::find(outer_.begin(), outer_.end(), l) != outer_.end();
      if (allOuter) return testing::AssertionSuccess();
      continue;
    } else if (h.message) {
      // `colon` comes first because it proves that `head` is not empty, so size() - 1 cannot wrap.
      match = colon && head.compare(0, head.size() - 1, h.text) == 0 &&
              head.size() - 1 == h.text.size() && lines[0] == h.line;
    } else {
      match = head == h.text && lines[0] == h.line;
    }
    if (!match) continue;
    bool outerOk = true;
    // Starts at 1 because lines[0], the head's own entry, has been checked above.
    for (size_t i = 1; i < lines.size(); ++i)
      outerOk = outerOk && std::find(outer_.begin(), outer_.end(), lines[i]) != outer_.end();
    if (outerOk) return testing::AssertionSuccess();
  }
  std::string narrow;
  for (wchar_t c : *trace) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return testing::AssertionFailure() << "not a well-formed trace: \"" << narrow << "\"";
}

}  // namespace rel
