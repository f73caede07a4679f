#!/usr/bin/env bash
# The main job: builds kelvane.dll, the controller simulator tavsim.dll and
# the command-line client kelvane.exe, registers both DLLs in the project's
# Wine prefix (build/wineprefix) and asks the shipped demo controller for a
# domain's type names in natural order, through Kelvane.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KELVANE_BUILD_DIR:-build}

bash scripts/build.sh "$build" kelvane tavsim kelvane_cli
# shellcheck source=wine-prefix.sh
source scripts/wine-prefix.sh
wine_prefix_up "$build/wineprefix"
bash scripts/register.sh "$build" "$build/server/kelvane.dll" "$build/bin/tavsim.dll"
echo
echo "== The ProgID, and the class it names"
wine reg query 'HKCR\Kelvane.Kelvane' /s | tr -d '\r'
clsid=$(wine reg query 'HKCR\Kelvane.Kelvane\CLSID' /ve | tr -d '\r' | grep -o '{[0-9A-F-]*}')
wine reg query "HKCR\\CLSID\\$clsid" /s | tr -d '\r'

# The simulator reads the demo data installed beside it unless told otherwise.
unset TAVSIM_DATA
echo
echo "== kelvane types /demo/CONFIG/Axes --sort natural"
wine "$build/bin/kelvane.exe" types /demo/CONFIG/Axes --sort natural
