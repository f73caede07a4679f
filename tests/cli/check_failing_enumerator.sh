#!/usr/bin/env bash
# The real kelvane.exe meets an enumerator whose RemNext fails halfway: a
# stand-in for kelvane.dll, registered as "Kelvane.Kelvane" in a
# prefix of the client's tests, and removed again at the end. The run must
# fail, plain and --json, and say that RemNext failed; the names before the
# failure are the ones printed.
set -euo pipefail
exe=$1 fake_dll=$2 prefix=$3 work=$4

source "$(dirname "$0")/../../scripts/wine-prefix.sh"
wine_prefix_up "$prefix"
rm -rf "$work"
mkdir -p "$work"

clsid='{0C5D3E8A-6B51-4A4E-9C0F-2D7B1E96A4F3}'
classes='HKCR'
unregister() {
  wine reg delete "$classes\\Kelvane.Kelvane" /f >/dev/null 2>&1 || true
  wine reg delete "$classes\\CLSID\\$clsid" /f >/dev/null 2>&1 || true
}
# Unregistered on every way out, before the prefix's server stops.
on_exit unregister
wine reg add "$classes\\Kelvane.Kelvane\\CLSID" /ve /d "$clsid" /f >/dev/null
wine reg add "$classes\\CLSID\\$clsid\\InprocServer32" /ve /d "$(winepath -w "$fake_dll")" /f >/dev/null
wine reg add "$classes\\CLSID\\$clsid\\InprocServer32" /v ThreadingModel /d Both /f >/dev/null

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
names() { local i; for ((i = $1; i < $2; i++)); do echo "n$i"; done; }
quoted() { local i; for ((i = 0; i < $1; i++)); do printf '%s"n%d"' "$([ "$i" = 0 ] || echo ,)" "$i"; done; }

# case STATUS STDOUT STDERR ARGS...
case_() {
  local status=$1 out=$2 err=$3
  shift 3
  local got=0
  wine "$exe" "$@" >"$work/out" 2>"$work/err" </dev/null || got=$?
  [ "$got" = "$status" ] || fail "kelvane $* exited $got, expected $status"
  printf '%s' "$out" >"$work/want-out"
  printf '%s' "$err" >"$work/want-err"
  cmp -s "$work/out" "$work/want-out" || fail "kelvane $* stdout: $(diff "$work/want-out" "$work/out" | head -5)"
  cmp -s "$work/err" "$work/want-err" || fail "kelvane $* stderr: $(cat "$work/err")"
}
remnext="kelvane: RemNext failed: 0x8007000E E_OUTOFMEMORY
"
error='"error":{"operation":"RemNext","hresult":"0x8007000E","name":"E_OUTOFMEMORY","trace":null}'

# 150 names come in batches of 64, and a failing call hands out none of its
# batch: name 128 fails the third call, 100 the second, 0 the first.
case_ 0 "$(names 0 150)
" "" types /fake/CONFIG/150-999
case_ 1 "$(names 0 128)
" "$remnext" types /fake/CONFIG/150-128
case_ 1 "$(names 0 64)
" "$remnext" types /fake/CONFIG/150-100
case_ 1 "" "$remnext" types /fake/CONFIG/150-0
case_ 0 "{\"command\":\"types\",\"url\":\"/fake/CONFIG/150-999\",\"count\":150,\"names\":[$(quoted 150)]}
" "" types /fake/CONFIG/150-999 --json
case_ 1 "{\"command\":\"types\",\"url\":\"/fake/CONFIG/150-128\",$error}
" "$remnext" types /fake/CONFIG/150-128 --json
case_ 1 "{\"command\":\"types\",\"url\":\"/fake/CONFIG/150-0\",$error}
" "$remnext" types /fake/CONFIG/150-0 --json --sort natural

# An accepted asynchronous request whose answer never comes: its outcome is
# unknown, which is neither done nor failed, and has an exit status of its own.
unknown="kelvane: GetNoOfTypes was accepted, but its outcome is unknown: no answer came within 1 second
"
started=$SECONDS
case_ 3 "" "$unknown" count /fake/CONFIG/1-1 --async --timeout 1
[ $((SECONDS - started)) -lt 10 ] || fail "--timeout 1 waited $((SECONDS - started)) s"
case_ 3 "{\"command\":\"count\",\"url\":\"/fake/CONFIG/1-1\",\"error\":{\"operation\":\"GetNoOfTypes\",\"outcome\":\"unknown\",\"message\":\"no answer came within 1 second\"}}
" "$unknown" count /fake/CONFIG/1-1 --async --timeout=1 --json
case_ 3 "" "kelvane: SaveAs was accepted, but its outcome is unknown: no answer came within 2 seconds
" save /fake/CONFIG/1-1 backup --timeout 2 --async
count_usage="kelvane: usage: kelvane count URL [--async] [--json]; see kelvane help count"
case_ 2 "" "kelvane: --timeout applies only with --async
$count_usage
" count /fake/CONFIG/1-1 --timeout 1
for bad in 0 86401 1x -1 ""; do
  case_ 2 "" "kelvane: --timeout takes 1 to 86400 seconds, not $bad
$count_usage
" count /fake/CONFIG/1-1 --async --timeout "$bad"
done
case_ 2 "" "kelvane: --timeout needs SECONDS
$count_usage
" count /fake/CONFIG/1-1 --async --timeout
case_ 2 "" "kelvane: --timeout given twice
$count_usage
" count /fake/CONFIG/1-1 --async --timeout 1 --timeout 2

[ "$failures" = 0 ] || { echo "$failures failing-enumerator case(s) failed"; exit 1; }
echo "cli: a RemNext failure halfway fails the run, plain and --json"
echo "cli: an unanswered --async request ends with its outcome unknown (exit 3) at its --timeout"
