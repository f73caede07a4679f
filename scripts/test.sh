#!/usr/bin/env bash
# Builds Kelvane and every test program, then runs them all under Wine.
# Works on a fresh Debian 12 machine: bootstrap installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KELVANE_BUILD_DIR:-build}

bash scripts/build.sh "$build"

# One wineserver for the whole run keeps each program's start-up cheap.
export WINEPREFIX WINEDEBUG=-all
WINEPREFIX=$(cd "$build" && pwd)/wineprefix
# A server already running for this prefix is used as it is, and left running.
if wineserver -p </dev/null >/dev/null 2>&1; then
  trap 'wineserver -k 2>/dev/null || true' EXIT
fi
# Start Wine's own background services now, detached from our output: started
# by the first test instead, they would hold CTest's pipes open to the end.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
