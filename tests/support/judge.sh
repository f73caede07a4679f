#!/usr/bin/env bash
# The one judge of every test: a test passes on what its program printed,
# never on an exit status alone, because under Wine a crashed program's status
# can reach the caller as success.
#   judge.sh gtest COMMAND [ARG...]    a GoogleTest program: it must list its
#     tests (--gtest_list_tests with the same ARGs), then close with a summary
#     that says every listed test ran and passed, with no [  FAILED  ] line;
#   judge.sh summary COMMAND [ARG...]  any other program or script: the last
#     line of its standard output must be "N passed, 0 failed", N at least 1.
# Either way the command's own exit status must be 0 as well. The command's
# output passes through; the verdict, when it is a failure, goes to stderr.
set -uo pipefail
mode=${1:-}
shift || true
case $mode in gtest | summary) ;; *) echo "usage: judge.sh gtest|summary COMMAND [ARG...]" >&2; exit 2 ;; esac
[ $# -gt 0 ] || { echo "judge.sh: no command" >&2; exit 2; }

out=$(mktemp)
trap 'rm -f "$out" "$out.list" "$out.err"' EXIT
command=$(printf '%q ' "$@")
verdict() { echo "judge: FAILED: $*: ${command% }" >&2; exit 1; }

# Lines as the program wrote them, without the CR of a Windows program.
plain() { tr -d '\r' <"$1"; }

if [ "$mode" = gtest ]; then
  "$@" --gtest_list_tests >"$out.list" 2>&1
  listed_status=$?
  [ $listed_status -eq 0 ] || { plain "$out.list"; verdict "listing its tests exited $listed_status"; }
  # A suite line ends with a dot; a test line starts with two blanks. Disabled
  # tests and suites are listed but run only when the arguments ask for them.
  also_disabled=0
  for arg in "$@"; do [ "$arg" != --gtest_also_run_disabled_tests ] || also_disabled=1; done
  listed=$(plain "$out.list" | awk -v all="$also_disabled" '
    /^[^ ]/ { suite = $1; next }
    /^  [^ ]/ { if (all || (suite !~ /^DISABLED_/ && $1 !~ /^DISABLED_/)) n++ }
    END { print n + 0 }')
  [ "$listed" -gt 0 ] || { plain "$out.list"; verdict "it lists no test"; }
fi

# stdout is judged and passes through as it comes; stderr, which holds Wine's
# word of a crash, is kept in a file and shown after: a pipe there would wait
# for the Wine services that a test starts, which keep the stderr they got.
"$@" 2>"$out.err" | tee "$out"
status=${PIPESTATUS[0]}
cat "$out.err" >&2

if grep -q 'Unhandled exception\|^wine: Unhandled' "$out" "$out.err"; then
  verdict "an unhandled exception"
fi
if [ "$mode" = gtest ]; then
  plain "$out" | grep -q '^\[  FAILED  \]' && verdict "a test failed"
  ran=$(plain "$out" | sed -nE 's/^\[==========\] ([0-9]+) tests? from [0-9]+ test (suites?|cases?) ran\..*/\1/p' | tail -n 1)
  passed=$(plain "$out" | sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' | tail -n 1)
  [ -n "$ran" ] && [ -n "$passed" ] || verdict "no closing summary (it listed $listed tests)"
  [ "$ran" = "$listed" ] || verdict "$ran tests ran of the $listed it lists"
  [ "$passed" = "$listed" ] || verdict "$passed tests passed of the $listed it lists"
else
  last=$(plain "$out" | sed '/^[[:space:]]*$/d' | tail -n 1)
  [[ $last =~ ^[0-9]+\ passed,\ 0\ failed$ ]] && [[ ! $last =~ ^0\  ]] ||
    verdict "its last line is not \"N passed, 0 failed\": '${last}'"
fi
[ "$status" -eq 0 ] || verdict "it exited $status"
exit 0
