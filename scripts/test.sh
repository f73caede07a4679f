#!/usr/bin/env bash
# Builds Kelvane and every test program, then runs them all under Wine.
# Works on a fresh Debian 12 machine: bootstrap installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KELVANE_BUILD_DIR:-build}

bash scripts/build.sh "$build"

# The tests run in Wine prefixes of their own, never in the build tree's one,
# and start their wineservers themselves (tests/support/tests-prefix.sh).
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
