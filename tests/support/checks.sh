# shellcheck shell=bash
# Sourced by the test scripts that count their checks: each check passes or
# fails on its own, and the script ends with the one closing line,
# "N passed, M failed", and a status that says whether all passed.
#
# check WHAT COMMAND...: runs COMMAND; it passes when COMMAND succeeds, and
#   a failing one prints "FAIL: WHAT" after whatever COMMAND said.
# equals GOT EXPECTED: succeeds when both are the same text, else says both.
# checks_finish: prints the closing line; its status is 0 only if every
#   check passed.
# fenced_block FILE LANGUAGE N: the Nth fenced code block of LANGUAGE in the
#   Markdown FILE, as the README and the guide show commands to run.

checks_passed=0 checks_failed=0

check() {
  local what=$1
  shift
  if "$@"; then
    checks_passed=$((checks_passed + 1))
  else
    checks_failed=$((checks_failed + 1))
    echo "FAIL: $what"
  fi
}

equals() { [ "$1" = "$2" ] || { echo "got '$1', expected '$2'"; return 1; }; }

checks_finish() {
  echo "$checks_passed passed, $checks_failed failed"
  [ "$checks_failed" = 0 ]
}

fenced_block() {
  awk -v lang="$2" -v n="$3" '/^```/ { if (inside) { inside = 0; next } if ($0 == "```" lang) { count++; inside = (count == n) } next }
                              inside' "$1"
}
