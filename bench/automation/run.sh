#!/usr/bin/env bash
# The costs of Kelvane.Automation as ratios in one run, in a Wine prefix of
# their own with the DLLs registered and a domain of 10,000 names:
# kelvane-bench-automation.exe (a C++ client) and foreach.vbs (a script).
#   run.sh BUILD WORK [--quick]
# Prints both reports, each judged on its own closing line; the closing line
# here counts the two.
set -euo pipefail
export KELVANE_BUILD=$1
work=$2
quick=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/x64/prefix64.sh"
source "$here/../../tests/support/checks.sh"
x64_prefix_up "$work"
x64_registered kelvane.dll tavsim.dll kelvaneauto.dll
mkdir -p "$work/data/bench" "$work/storage"
seq -f 'Name%g' 10000 >"$work/data/bench/Big"
TAVSIM_DATA=$(winepath -w "$work/data")
TAVSIM_STORAGE=$(winepath -w "$work/storage")
export TAVSIM_DATA TAVSIM_STORAGE
rounds=15
[ "$quick" = --quick ] && rounds=3

run() { summary_check "$@" </dev/null; }  # each program prints its own closing line
run timeout 250 wine "$KELVANE_BUILD/bin/kelvane-bench-automation.exe" /bench/CONFIG/Big ${quick:+"$quick"}
cp "$here/foreach.vbs" "$work/"
run bash -c "cd '$work' && timeout 250 wine cscript //nologo foreach.vbs /bench/CONFIG/Big $rounds"
verdict
