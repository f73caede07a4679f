#!/usr/bin/env bash
# The real kelvane.exe meets an enumerator whose RemNext fails halfway: a
# stand-in for kelvane.dll, registered as "Kelvane.Kelvane" in a
# prefix of the client's tests, and removed again at the end. The run must
# fail, plain and --json, and say that RemNext failed; the names before the
# failure are the ones printed.
set -euo pipefail
exe=$1 fake_dll=$2 prefix=$3 work=$4

source "$(dirname "$0")/../../scripts/wine-prefix.sh"
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/run-kelvane.sh"
wine_prefix_up "$prefix"
rm -rf "$work"
mkdir -p "$work"

clsid='{0C5D3E8A-6B51-4A4E-9C0F-2D7B1E96A4F3}'
classes='HKCR'
# shellcheck disable=SC2317  # called through on_exit
unregister() {
  wine reg delete "$classes\\Kelvane.Kelvane" /f >/dev/null 2>&1 || true
  wine reg delete "$classes\\CLSID\\$clsid" /f >/dev/null 2>&1 || true
}
# Unregistered on every way out, before the prefix's server stops.
on_exit unregister
wine reg add "$classes\\Kelvane.Kelvane\\CLSID" /ve /d "$clsid" /f >/dev/null
wine reg add "$classes\\CLSID\\$clsid\\InprocServer32" /ve /d "$(winepath -w "$fake_dll")" /f >/dev/null
wine reg add "$classes\\CLSID\\$clsid\\InprocServer32" /v ThreadingModel /d Both /f >/dev/null

names() { local i; for ((i = $1; i < $2; i++)); do echo "n$i"; done; }
quoted() { local i; for ((i = 0; i < $1; i++)); do printf '%s"n%d"' "$([ "$i" = 0 ] || echo ,)" "$i"; done; }

remnext="kelvane: RemNext failed: 0x8007000E E_OUTOFMEMORY
"
error='"error":{"operation":"RemNext","hresult":"0x8007000E","name":"E_OUTOFMEMORY","trace":null}'

# 10000 names come in batches of 4096, and a failing call hands out none of
# its batch: name 8192 fails the third call, 5000 the second, 0 the first.
run 0 "$(names 0 150)
" "" types /fake/CONFIG/150-999
run 1 "$(names 0 8192)
" "$remnext" types /fake/CONFIG/10000-8192
run 1 "$(names 0 4096)
" "$remnext" types /fake/CONFIG/10000-5000
run 1 "" "$remnext" types /fake/CONFIG/150-0
run 0 "{\"command\":\"types\",\"url\":\"/fake/CONFIG/150-999\",\"count\":150,\"names\":[$(quoted 150)]}
" "" types /fake/CONFIG/150-999 --json
run 1 "{\"command\":\"types\",\"url\":\"/fake/CONFIG/10000-8192\",$error}
" "$remnext" types /fake/CONFIG/10000-8192 --json
run 1 "{\"command\":\"types\",\"url\":\"/fake/CONFIG/150-0\",$error}
" "$remnext" types /fake/CONFIG/150-0 --json --sort natural

echo "cli: a RemNext failure halfway fails the run, plain and --json"
verdict
