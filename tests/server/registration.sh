#!/usr/bin/env bash
# Runs the registration tests in a Wine prefix of their own, made on first use
# and kept under the build tree; its wineserver stops when the run ends.
set -euo pipefail
source "$(dirname "$0")/../support/checks.sh"
prefix=$1 program=$3  # $2, the DLL, is what the program registers
source "$(dirname "$0")/../../scripts/wine-prefix.sh"
wine_prefix_up "$prefix"
gtest_check wine "$program"
verdict
