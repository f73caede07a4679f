#!/usr/bin/env bash
# The C++ client test of Kelvane.Automation, in a Wine prefix of its own with
# kelvane.dll, tavsim.dll and kelvaneauto.dll registered, against the test's
# controller "lab". The program passes only on GoogleTest's closing summary
# for every test it lists; the closing line here says so.
#   run_client.sh WORK BUILD PROGRAM
set -euo pipefail
work=$1 program=$3
export KELVANE_BUILD=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../x64/prefix64.sh"
x64_prefix_up "$work"
x64_registered kelvane.dll tavsim.dll kelvaneauto.dll
mkdir -p "$work/data" "$work/storage"
cp -r "$here/data/lab" "$work/data/"
TAVSIM_DATA=$(winepath -w "$work/data")
TAVSIM_STORAGE=$(winepath -w "$work/storage")
export TAVSIM_DATA TAVSIM_STORAGE

listed=$(timeout 60 wine "$program" --gtest_list_tests </dev/null | tr -d '\r' | grep -c '^  ' || true)
status=0
timeout 200 wine "$program" </dev/null >"$work/out" 2>&1 || status=$?
tr -d '\r' <"$work/out" | tee "$work/out.txt"
ran=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' "$work/out.txt")
if [ "$status" = 0 ] && [ -n "$ran" ] && [ "$ran" = "$listed" ] && [ "$listed" -gt 0 ]; then
  echo "$ran passed, 0 failed"
else
  echo "the client test: exit $status, $ran of $listed tests passed"
  echo "0 passed, 1 failed"
  exit 1
fi
