#!/usr/bin/env bash
# Builds Kelvane and every test program, then runs them all under Wine.
# Works on a fresh Debian 12 machine: bootstrap installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KELVANE_BUILD_DIR:-build}

bash scripts/build.sh "$build"

# One wineserver for the whole run keeps each program's start-up cheap.
source scripts/wine-prefix.sh
wine_prefix_up "$build/wineprefix"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
