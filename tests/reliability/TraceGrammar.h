#pragma once
// What a well-formed error trace looks like: one head followed by its own
// location entries "KelvaneImpl[<line>]; ". A head is either a recorded
// message, joined to its first entry by a colon, or a text taken from the
// controller (or the no-errinfo text), joined directly. Each head knows the
// line of its own first entry; further entries come from the enclosing
// levels that pass a failure up.
//
//   TraceGrammar g;
//   g.Message(L"UnpackNoOfTypes. Invalid data", 297).Outer(344);
//   EXPECT_TRUE(g.Accepts(ReadTrace(kelvane)));  // "...data:KelvaneImpl[297]; KelvaneImpl[344]; "
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reliability/Reliability.h"

namespace rel {

class TraceGrammar {
 public:
  // A head written by RecordError: "<text>:KelvaneImpl[<line>]; ".
  TraceGrammar& Message(const std::wstring& text, int line);
  // A head taken as it came: "<text>KelvaneImpl[<line>]; " (text may be empty).
  TraceGrammar& Raw(const std::wstring& text, int line);
  // A line that an enclosing level may append after a head's own entry.
  TraceGrammar& Outer(int line);
  // A whole trace that was there before and may still be (any text).
  TraceGrammar& Earlier(const Trace& trace);
  // A trace cut short by a failed allocation: a head without all of its
  // entries, no text at all, or outer entries after a head that could not be
  // written or a message whose own entry could not be added (a message and
  // its entry are written in two steps). Off unless asked for.
  TraceGrammar& AllowCutShort();

  testing::AssertionResult Accepts(const Trace& trace) const;

 private:
  struct Head {
    std::wstring text;
    bool message;
    int line;
  };
  std::vector<Head> heads_;
  std::vector<int> outer_;
  std::vector<Trace> earlier_;
  bool cutShort_ = false;
};

}  // namespace rel
