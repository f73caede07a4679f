#!/usr/bin/env bash
# Runs the registration tests in a Wine prefix of their own, made on first use
# and kept under the build tree; its wineserver stops when the run ends.
set -euo pipefail
prefix=$1 program=$3  # $2, the DLL, is what the program registers
export WINEPREFIX=$prefix WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i </dev/null >/dev/null 2>&1 || true
  wineserver -w
fi
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# Wine's background services start now, away from the test's output: started
# by the test instead, they would hold its pipes open.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
wine "$program"
