# Sourced by every test script: its checks counted, and its closing line,
# which is what the judge (judge.sh summary) reads. A script killed halfway
# prints no closing line, so it cannot pass.
#   pass          a check held;
#   passed TEXT   a check held, and TEXT says which;
#   fail TEXT     a check failed; the script goes on with the next one;
#   die TEXT      a check failed and nothing after it can be checked: the
#                 closing line, then exit 1;
#   check TEXT COMMAND [ARG...]   COMMAND's success is a check; its failure
#                 prints TEXT after whatever COMMAND said;
#   equals GOT EXPECTED   succeeds when both are the same text, else says both;
#   gtest_check COMMAND [ARG...]  a GoogleTest program that the script runs,
#                 judged as CTest's own are (judge.sh gtest), as one check;
#   summary_check COMMAND [ARG...]  any other program or script that the
#                 script runs and that prints its own closing line, judged the
#                 same way (judge.sh summary), as one check;
#   verdict       the closing line "N passed, M failed"; exits 0 only when
#                 nothing failed and something was checked;
#   fenced_block FILE LANGUAGE N  the Nth fenced code block of LANGUAGE in the
#                 Markdown FILE, as the README and the guide show commands.
# shellcheck shell=bash
checks_passed=0 checks_failed=0
checks_judge=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/judge.sh

pass() {
  checks_passed=$((checks_passed + 1))
}
passed() {
  echo "$*"
  pass
}
fail() {
  echo "FAIL: $*"
  checks_failed=$((checks_failed + 1))
}
die() {
  fail "$@"
  verdict
}
check() {
  local text=$1
  shift
  if "$@"; then pass; else fail "$text"; fi
}
equals() { [ "$1" = "$2" ] || { echo "got '$1', expected '$2'"; return 1; }; }
gtest_check() {
  if bash "$checks_judge" gtest "$@"; then pass; else fail "the GoogleTest program $*"; fi
}
summary_check() {
  if bash "$checks_judge" summary "$@"; then pass; else fail "$*"; fi
}
verdict() {
  echo "$checks_passed passed, $checks_failed failed"
  [ "$checks_failed" -eq 0 ] && [ "$checks_passed" -gt 0 ] && exit 0
  exit 1
}
# A case made of several checks counts once: case_start before them, case_end
# after them (one pass when none of them failed).
case_start() { checks_case_failed=$checks_failed; }
case_end() { [ "$checks_failed" != "$checks_case_failed" ] || pass; }
fenced_block() {
  awk -v lang="$2" -v n="$3" '/^```/ { if (inside) { inside = 0; next } if ($0 == "```" lang) { count++; inside = (count == n) } next }
                              inside' "$1"
}
