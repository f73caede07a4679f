#!/usr/bin/env bash
# The judge itself, run as kelvane_add_test runs it: each fixture program
# under Wine, each fixture script under bash. Every bad one must be failed,
# the healthy ones passed; the judge's own verdict line must say why.
#   check_judge.sh JUDGE FIXTURES SCRATCH EMULATOR...
set -euo pipefail
judge=$1 fixtures=$2 scratch=$3
shift 3
emulator=("$@")
source "$(dirname "$0")/../support/checks.sh"
rm -rf "$scratch"
mkdir -p "$scratch"

# expect VERDICT WHY MODE COMMAND...: the judge passes (0) or fails (1) the
# command; a failure's reason on stderr must hold WHY.
expect() {
  local want=$1 why=$2 mode=$3 got=0
  shift 3
  bash "$judge" "$mode" "$@" >"$scratch/out" 2>"$scratch/err" </dev/null || got=$?
  if [ "$got" != "$want" ]; then
    fail "judge $mode $(basename "$1"): exit $got, expected $want; it said: $(tail -n 3 "$scratch/err")"
  elif [ -n "$why" ] && ! grep -qF -- "judge: FAILED: $why" "$scratch/err"; then
    fail "judge $mode $(basename "$1"): failed, but not for '$why': $(tail -n 3 "$scratch/err")"
  else
    pass
  fi
}
program() { echo "${emulator[@]}" "$fixtures/judge_fixture_$1.exe"; }
# shellcheck disable=SC2046  # the emulator's words, then the program
{
  expect 0 "" gtest $(program healthy)
  expect 1 "an unhandled exception" gtest $(program crash_after_first)
  expect 1 "a test failed" gtest $(program failing)
  expect 1 "no closing summary" gtest $(program early_exit)
  expect 1 "1 tests ran of the 2 it lists" gtest $(program short_count)
  # A filter given to the program applies to its listing as well.
  expect 0 "" gtest $(program crash_after_first) --gtest_filter=*Passes
}

# Scripts and other programs: the closing line decides, with the exit status.
script() { printf '%s\n' "$2" >"$scratch/$1.sh"; echo "$scratch/$1.sh"; }
expect 0 "" summary bash "$(script healthy 'echo checking; echo "3 passed, 0 failed"')"
expect 1 "its last line" summary bash "$(script killed 'echo "1 passed, 0 failed"; echo half; kill -KILL $$')"
expect 1 "its last line" summary bash "$(script failures 'echo "2 passed, 1 failed"; exit 1')"
expect 1 "its last line" summary bash "$(script nothing 'echo "0 passed, 0 failed"')"
expect 1 "its last line" summary bash "$(script silent 'exit 0')"
expect 1 "it exited 3" summary bash "$(script status 'echo "3 passed, 0 failed"; exit 3')"
# A Windows program's CR LF line ends are read as line ends.
expect 0 "" summary bash "$(script crlf 'printf "5 passed, 0 failed\r\n"')"
verdict
