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

# An accepted asynchronous request whose answer never comes: its outcome is
# unknown, which is neither done nor failed, and has an exit status of its own.
unknown="kelvane: GetNoOfTypes was accepted, but its outcome is unknown: no answer came within 1 second
"
started=$SECONDS
run 3 "" "$unknown" count /fake/CONFIG/1-1 --async --timeout 1
[ $((SECONDS - started)) -lt 10 ] && pass || fail "--timeout 1 waited $((SECONDS - started)) s"
run 3 "{\"command\":\"count\",\"url\":\"/fake/CONFIG/1-1\",\"error\":{\"operation\":\"GetNoOfTypes\",\"outcome\":\"unknown\",\"message\":\"no answer came within 1 second\"}}
" "$unknown" count /fake/CONFIG/1-1 --async --timeout=1 --json
run 3 "" "kelvane: SaveAs was accepted, but its outcome is unknown: no answer came within 2 seconds
" save /fake/CONFIG/1-1 backup --timeout 2 --async
count_usage="kelvane: usage: kelvane count URL [--async] [--json]; see kelvane help count"
run 2 "" "kelvane: --timeout applies only with --async
$count_usage
" count /fake/CONFIG/1-1 --timeout 1
for bad in 0 86401 1x -1 ""; do
  run 2 "" "kelvane: --timeout takes 1 to 86400 seconds, not $bad
$count_usage
" count /fake/CONFIG/1-1 --async --timeout "$bad"
done
run 2 "" "kelvane: --timeout needs SECONDS
$count_usage
" count /fake/CONFIG/1-1 --async --timeout
run 2 "" "kelvane: --timeout given twice
$count_usage
" count /fake/CONFIG/1-1 --async --timeout 1 --timeout 2

echo "cli: a RemNext failure halfway fails the run, plain and --json"
echo "cli: an unanswered --async request ends with its outcome unknown (exit 3) at its --timeout"
verdict
