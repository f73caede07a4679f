#!/usr/bin/env bash
# Runs the three examples as a newcomer would: both servers registered with
# regsvr32 in a Wine prefix of this test's own, the simulator reading its
# shipped demo data. Each case checks the exit code, stdout and stderr.
set -euo pipefail
prefix=$1 kelvane_dll=$2 tavsim_dll=$3 examples=$4 expected=$5

source "$(dirname "$0")/../../scripts/wine-prefix.sh"
source "$(dirname "$0")/../support/checks.sh"
wine_prefix_up "$prefix"

wine regsvr32 /s "$(winepath -w "$kelvane_dll")"
wine regsvr32 /s "$(winepath -w "$tavsim_dll")"

out=$(mktemp) err=$(mktemp)
on_exit rm -f "$out" "$err"

# check NAME RC STDOUT STDERR PROGRAM ARGS...: STDOUT and STDERR are texts,
# or @file for a file of expected/.
check() {
  local name=$1 want_rc=$2 want_out=$3 want_err=$4 program=$5
  shift 5
  local rc=0
  wine "$examples/$program.exe" "$@" >"$out" 2>"$err" </dev/null || rc=$?
  sed -i 's/\r$//' "$out" "$err"
  [[ $want_out == @* ]] && want_out=$(cat "$expected/${want_out#@}")
  [[ $want_err == @* ]] && want_err=$(cat "$expected/${want_err#@}")
  if [ "$rc" != "$want_rc" ] || [ "$(cat "$out")" != "$want_out" ] || [ "$(cat "$err")" != "$want_err" ]; then
    echo "FAILED $name: exit $rc (expected $want_rc)"
    diff <(echo "$want_out") "$out" | sed 's/^/  stdout /' || true
    diff <(echo "$want_err") "$err" | sed 's/^/  stderr /' || true
    fail "$name"
  else
    passed "ok $name"
  fi
}

# The C type count.
check "count: a domain" 0 "/demo/CONFIG/Axes holds 35 configuration types." "" \
      count_types /demo/CONFIG/Axes
check "count: an empty domain" 0 "/demo/CONFIG/Spare holds 0 configuration types." "" \
      count_types /demo/CONFIG/Spare
check "count: a URL without its leading slash" 1 "" \
      "Init failed: 0x80070057
error trace: Invalid URL:KelvaneImpl[51]; " count_types demo/CONFIG/Axes
check "count: an unknown domain" 1 "" \
      "Init failed: 0x80070002
error trace: Couldn't create controller connection:KelvaneImpl[104]; " \
      count_types /demo/CONFIG/Nowhere
check "count: no URL" 2 "" "usage: count_types /controller/CONFIG/domain" count_types

# The C++ type names, sorted naturally and filtered.
check "names: natural order" 0 @names_axes.txt "" type_names /demo/CONFIG/Axes
check "names: letters" 0 @names_axes_letters.txt "" type_names /demo/CONFIG/Axes letters
check "names: digits" 0 @names_axes_digits.txt "" type_names /demo/CONFIG/Axes digits
check "names: letters and digits" 0 @names_programs_alnum.txt "" type_names /demo/CONFIG/Programs alnum
check "names: an empty domain" 0 "Type names of /demo/CONFIG/Spare, in natural order:
0 of 0 names shown." "" type_names /demo/CONFIG/Spare
check "names: an unknown controller" 1 "" \
      "Init failed: 0x80070003
error trace: Failed initializing OB:KelvaneImpl[76]; " type_names /elsewhere/CONFIG/Axes
check "names: an unknown filter" 2 "" \
      "usage: type_names /controller/CONFIG/domain [letters|digits|alnum]" \
      type_names /demo/CONFIG/Axes vowels

# The asynchronous client with its own callback.
check "async: type names" 0 @async_signals.txt "" async_types /demo/CONFIG/Signals
check "async: an empty domain" 0 "Asking /demo/CONFIG/Spare for its type names, asynchronously.
GetAllTypeNames returned S_OK: the command is accepted.
OnResult: status 0x00000000 S_OK, userDef 42, on another thread.
0 type names, in the controller's order:" "" async_types /demo/CONFIG/Spare
check "async: a controller name with a slash too many" 1 "" \
      "Init failed: 0x80070057 E_INVALIDARG
error trace: Invalid URL:KelvaneImpl[51]; " async_types /demo/CONFIG/Axes/

# Unregistered, the component is gone for its clients.
wine regsvr32 /u /s "$(winepath -w "$kelvane_dll")"
check "count: after regsvr32 /u" 1 "" \
      "Kelvane is not registered (0x800401F3): run regsvr32 kelvane.dll" \
      count_types /demo/CONFIG/Axes
wine regsvr32 /u /s "$(winepath -w "$tavsim_dll")"

verdict
