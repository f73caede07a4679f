#!/usr/bin/env bash
# The C++ client test of Kelvane.Automation, in a Wine prefix of its own with
# kelvane.dll, tavsim.dll and kelvaneauto.dll registered, against the test's
# controller "lab". The program is judged as every GoogleTest program is.
#   run_client.sh WORK BUILD PROGRAM
set -euo pipefail
work=$1 program=$3
export KELVANE_BUILD=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../x64/prefix64.sh"
source "$here/../support/checks.sh"
x64_prefix_up "$work"
x64_registered kelvane.dll tavsim.dll kelvaneauto.dll
mkdir -p "$work/data" "$work/storage"
cp -r "$here/data/lab" "$work/data/"
TAVSIM_DATA=$(winepath -w "$work/data")
TAVSIM_STORAGE=$(winepath -w "$work/storage")
export TAVSIM_DATA TAVSIM_STORAGE

gtest_check timeout 200 wine "$program"
verdict
