#!/usr/bin/env bash
# The C++ client test of Kelvane.Automation, in a Wine prefix of its own with
# kelvane.dll, tavsim.dll and kelvaneauto.dll registered, against the test's
# controller "lab". The program is judged as every GoogleTest program is.
#   run_client.sh WORK BUILD PROGRAM
set -euo pipefail
program=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/automation-test.sh"
automation_prefix "$1" "$2" "$here/data/lab"
x64_registered kelvane.dll tavsim.dll kelvaneauto.dll

gtest_check timeout 200 wine "$program"
verdict
