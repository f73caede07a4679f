#!/usr/bin/env bash
# The 64-bit kelvane.exe against the 32-bit one, command by command: the
# 64-bit client creates Kelvane in the surrogate's process, the 32-bit one
# loads it, and both must print the same stdout and stderr and exit with the
# same status. Each side keeps its own simulator storage, so that SaveAs and
# Reset change each side's domains alike.
#   check_cli64.sh BUILD WORK CASES
# CASES holds one command line per line (words split at blanks; # comments).
set -euo pipefail
export KELVANE_BUILD=$1
work=$2 cases=$3
source "$(dirname "$0")/prefix64.sh"
source "$(dirname "$0")/../support/checks.sh"
x64_prefix_up "$work"
x64_register
unset TAVSIM_DATA TAVSIM_STORAGE  # the demo data beside tavsim.dll
mkdir -p "$work/storage32" "$work/storage64"
# The 64-bit side's simulator runs in the surrogate, which reads the user's
# settings and no client's variables; the 32-bit side's, in process, is given
# its storage by the variable, which beats the user's setting there.
timeout 30 wine reg add 'HKCU\Software\Kelvane\Simulator' /v StorageFolder \
  /d "$(timeout 30 winepath -w "$work/storage64")" /f </dev/null >/dev/null
storage32=$(timeout 30 winepath -w "$work/storage32")

ran=0
while read -r -a args; do
  [ "${#args[@]}" = 0 ] || [[ ${args[0]} == \#* ]] && continue
  for side in 32 64; do
    exe=$KELVANE_BUILD/bin/kelvane.exe
    [ $side = 64 ] && exe=$KELVANE_BUILD/bin/x64/kelvane.exe
    # Under load Wine's launcher itself sometimes fails to start a program
    # ("ShellExecuteEx failed" on stdout): the program never ran, so it is
    # started again, twice at most. Nothing of the program is retried.
    for attempt in 1 2 3; do
      status=0
      if [ $side = 32 ]; then
        TAVSIM_STORAGE=$storage32 timeout 60 wine "$exe" "${args[@]}" >"$work/out$side" 2>"$work/err$side" </dev/null ||
          status=$?
      else
        timeout 60 wine "$exe" "${args[@]}" >"$work/out$side" 2>"$work/err$side" </dev/null || status=$?
      fi
      grep -q '^ShellExecuteEx failed' "$work/out$side" || break
      echo "Wine could not start $(basename "$exe") (attempt $attempt)"
    done
    echo "$status" >"$work/status$side"
  done
  # The next command meets a new surrogate.
  x64_surrogate_ended && pass || fail "kelvane ${args[*]}: the surrogate outlived its client"
  ran=$((ran + 1))
  # The controller's own text is the one line that may differ: it names the
  # folders of the simulator that read them (each side's storage), and it
  # comes only where COM carries the controller's error object back, which
  # Wine 8 does in process only (the client test checks its texts).
  for side in 32 64; do
    grep -v '^kelvane: controller: ' "$work/err$side" >"$work/err$side.compared" || true
    mv "$work/err$side.compared" "$work/err$side"
  done
  for part in status out err; do
    if cmp -s "$work/${part}32" "$work/${part}64"; then
      pass
    else
      fail "kelvane ${args[*]}: the 64-bit client's $part differs"
      diff "$work/${part}32" "$work/${part}64" | head -10 || true
    fi
  done
done <"$cases"
[ "$ran" -gt 0 ] || die "no cases in $cases"
diff -r "$work/storage32" "$work/storage64" && pass || fail "the two sides' storage differs"

echo "64-bit kelvane.exe: $ran command(s) of $(basename "$cases") compared with the 32-bit one"
verdict
