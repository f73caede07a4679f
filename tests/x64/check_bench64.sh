#!/usr/bin/env bash
# The bench's 64-bit client in its quick mode, in a 64-bit prefix with
# everything registered: every request and drain through the surrogate must
# do its work (the program fails on a wrong count or a lost name) and print
# its ratios. No time is asserted.
#   check_bench64.sh BUILD WORK
set -euo pipefail
export KELVANE_BUILD=$1
work=$2
source "$(dirname "$0")/prefix64.sh"
source "$(dirname "$0")/../support/checks.sh"
x64_prefix_up "$work"
x64_register
unset TAVSIM_DATA TAVSIM_STORAGE
status=0
timeout 240 wine "$KELVANE_BUILD/bin/x64/kelvane-bench-remote.exe" --quick </dev/null | tr -d '\r' >"$work/out" ||
  status=$?
cat "$work/out"
[ "$status" = 0 ] && pass || fail "the 64-bit bench exited $status"
grep -qE '^64-bit client +GetNoOfTypes [0-9.]+ +drain [0-9.]+$' "$work/out" && pass ||
  fail "no ratios of the 64-bit path"
echo "64-bit bench: its round trip and drain measured"
verdict
