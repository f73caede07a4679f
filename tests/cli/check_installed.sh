#!/usr/bin/env bash
# `cmake --install` adds bin/tavsim.dll, bin/kelvane.exe and the demo data
# beside the DLL (the tools component); registered from the install tree,
# the installed client answers from the installed data.
set -euo pipefail
source "$(dirname "$0")/../support/checks.sh"
build=$1 install=$2 prefix=$3 expected=$4

rm -rf "$install"
for component in runtime tools; do
  cmake --install "$build" --prefix "$install" --component "$component" >/dev/null
done
for file in kelvane.exe tavsim.dll; do
  [ -f "$install/bin/$file" ] && pass || die "no bin/$file installed"
done
data=$(cd "$install/bin/tavsim-data" && find . | sort | tr '\n' ' ')
want=". ./demo ./demo/Axes ./demo/Programs ./demo/Signals ./demo/Spare "
[ "$data" = "$want" ] && pass || die "installed bin/tavsim-data holds $data"

source "$(dirname "$0")/../../scripts/wine-prefix.sh"
wine_prefix_up "$prefix"
unset TAVSIM_DATA TAVSIM_STORAGE
for dll in kelvane.dll tavsim.dll; do
  wine regsvr32 /s "$(winepath -w "$install/bin/$dll")" || die "regsvr32 $dll"
done
wine "$install/bin/kelvane.exe" types /demo/CONFIG/Axes --sort natural >"$install/out"
cmp -s "$install/out" "$expected/Axes.natural" && pass || { cat "$install/out"; die "the installed client printed the above"; }
for dll in kelvane.dll tavsim.dll; do
  wine regsvr32 /u /s "$(winepath -w "$install/bin/$dll")"
done
passed "installed: bin/kelvane.exe, bin/tavsim.dll and bin/tavsim-data: $want"
verdict
